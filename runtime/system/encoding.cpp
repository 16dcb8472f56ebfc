#include "runtime/system/encoding.h"

#include <QList>
#include <QStringEncoder>

namespace rt {

namespace {

QStringEncoder& gbkEncoder()
{
    // Opening the converter is the costly part; a stateless one can serve every call.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder;
}

// An unmappable character is replaced by one substitute byte per UTF-16 unit.
int charBytes(char32_t c)
{
    return c < 0x80 ? 1 : int(QByteArray(gbkEncoder().encode(QString::fromUcs4(&c, 1))).size());
}

} // namespace

int cp936ByteCount(const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return int(text.size());
    return int(QByteArray(gbkEncoder().encode(text)).size());
}

int cp936ByteCount(const Text& text)
{
    return cp936ByteCount(toQt(text));
}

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
