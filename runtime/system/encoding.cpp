#include "runtime/system/encoding.h"

#include <QList>
#include <QStringEncoder>

namespace rt {

namespace {

int charBytes(char32_t c)
{
    if (c < 0x80)
        return 1;
    QStringEncoder encoder("GBK");
    const QString s = QString::fromUcs4(&c, 1);
    const QByteArray bytes = encoder.encode(s);
    // An unmappable character is replaced by one substitute byte per UTF-16 unit.
    return int(bytes.size());
}

} // namespace

int cp936ByteCount(const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return int(text.size());
    // Opening the converter is the costly part; a stateless one can serve every call.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return int(QByteArray(encoder.encode(text)).size());
}

int cp936ByteCount(const Text& text) { return cp936ByteCount(toQt(text)); }

QString cp936Truncate(const QString& text, int maxBytes)
{
    int used = 0;
    QString out;
    const QList<uint> chars = text.toUcs4();
    for (uint c : chars) {
        const int n = charBytes(char32_t(c));
        if (used + n > maxBytes)
            break;
        used += n;
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    return out;
}

} // namespace rt
