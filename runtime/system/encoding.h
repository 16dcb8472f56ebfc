#pragma once
// Code page 936 measures of the program's UTF-8 texts.

#include "platform/types.h"

#include <QString>

namespace rt {

/// The number of bytes the text takes in code page 936; a character that code page 936 cannot
/// hold counts as the one byte it would be replaced by.
int cp936ByteCount(const Text& text);
int cp936ByteCount(const QString& text);
/// The longest leading part of the text that fits in maxBytes of code page 936, whole characters only.
QString cp936Truncate(const QString& text, int maxBytes);

inline QString toQt(const Text& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
inline Text fromQt(const QString& text)
{
    return text.toStdString();
}

} // namespace rt
