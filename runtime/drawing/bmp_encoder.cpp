/*
 * Encodes a picture as a complete uncompressed 24-bit BMP file image in memory. Sizes are worked
 * out and checked first, then the two headers are appended through LittleEndianWriter, and last
 * the pixel rows are filled in behind them. A null or empty picture, one too large, or a failed
 * conversion gives no value rather than a partial file.
 */
#include "runtime/drawing/bmp_encoder.h"

#include <limits>

namespace rt {

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t PixelDataOffset = FileHeaderSize + InfoHeaderSize;

// The headers are written field by field, little-endian, whatever the host's byte order.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(ByteSet& bytes)
        : m_bytes(bytes)
    {
    }
    void u16(std::uint16_t v)
    {
        m_bytes.push_back(std::uint8_t(v));
        m_bytes.push_back(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(std::uint8_t(v >> shift));
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }

private:
    ByteSet& m_bytes;
};

} // namespace

std::int64_t bmpRowStride(int width)
{
    // Rounds the row's bits up to whole 32-bit words, counted in bytes: width 3 gives (72 + 31) /
    // 32 * 4 = 12, nine colour bytes and three of fill. The product is taken in 64 bits so that a
    // large width cannot overflow it.
    return (24 * std::int64_t(width) + 31) / 32 * 4;
}

std::optional<ByteSet> encodeBmp24(const QImage& picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return std::nullopt;
    const std::int64_t stride = bmpRowStride(picture.width());
    const std::int64_t imageSize = stride * picture.height();
    // Both sizes are stored as 32-bit fields.
    if (imageSize > std::int64_t(std::numeric_limits<std::int32_t>::max()) - PixelDataOffset)
        return std::nullopt;
    // RGB32 holds one QRgb per pixel, which the cast of each scan line below relies on.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;

    ByteSet bytes;
    bytes.reserve(std::size_t(PixelDataOffset + imageSize));
    LittleEndianWriter out(bytes);
    // File header.
    bytes.push_back('B');
    bytes.push_back('M');
    // The size of the whole file: a picture 3 wide and 2 high gives 54 + 2 * 12 = 78.
    out.u32(std::uint32_t(PixelDataOffset + imageSize));
    out.u16(0);
    out.u16(0);
    out.u32(PixelDataOffset);
    // Information header; a positive height stores the rows bottom-up.
    out.u32(InfoHeaderSize);
    out.i32(image.width());
    out.i32(image.height());
    out.u16(1);
    out.u16(24);
    out.u32(0);
    out.u32(std::uint32_t(imageSize));
    out.i32(0);
    out.i32(0);
    out.u32(0);
    out.u32(0);

    // Rows bottom-up, each pixel blue, green, red, each row filled with zeros up to the stride.
    bytes.resize(std::size_t(PixelDataOffset + imageSize), 0);
    // Taken after the last resize, since growing the byte set could move its storage.
    std::uint8_t* rowStart = bytes.data() + PixelDataOffset;
    const int width = image.width();
    for (int y = image.height() - 1; y >= 0; --y, rowStart += stride) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = rowStart;
        for (int x = 0; x < width; ++x) {
            *out++ = std::uint8_t(qBlue(row[x]));
            *out++ = std::uint8_t(qGreen(row[x]));
            *out++ = std::uint8_t(qRed(row[x]));
        }
    }
    return bytes;
}

} // namespace rt
