#include "runtime/drawing/panel_transfer.h"

#include "platform/drawing.h"
#include "runtime/drawing/bmp_encoder.h"
#include "runtime/units/draw_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace rt {

namespace {

// Bit-block transfer codes of the five copy modes.
constexpr std::uint32_t SrcCopy = 0x00CC0020;
constexpr std::uint32_t NotSrcCopy = 0x00330008;
constexpr std::uint32_t SrcInvert = 0x00660046;
constexpr std::uint32_t SrcPaint = 0x00EE0086;
constexpr std::uint32_t SrcAnd = 0x008800C6;

// The brush of a fresh drawing context is solid white, and no operation here changes it.
constexpr std::uint32_t BrushBits = 0x00FFFFFF;

std::uint32_t rasterOperation(int mode)
{
    switch (mode) {
    case CopyPlain:
        return SrcCopy;
    case CopyInverted:
        return NotSrcCopy;
    case CopyXor:
        return SrcInvert;
    case CopyOr:
        return SrcPaint;
    case CopyAnd:
        return SrcAnd;
    default:
        return std::uint32_t(mode);
    }
}

// Bits 16 to 23 of a raster-operation code are its truth table: bit (P << 2 | S << 1 | D) is
// the result for brush bit P, source bit S and destination bit D.
std::uint32_t applyTable(std::uint32_t table, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t result = 0;
    for (int index = 0; index < 8; ++index) {
        if (table & (1u << index))
            result |= ((index & 4) ? p : ~p) & ((index & 2) ? s : ~s) & ((index & 1) ? d : ~d);
    }
    return result & 0x00FFFFFF;
}

// One row of a transfer. The five copy modes have direct forms; any other code goes through its
// truth table bit by bit.
void transferRow(std::uint32_t table, const QRgb* in, QRgb* out, int count)
{
    constexpr QRgb Opaque = 0xFF000000u;
    switch (table) {
    case (SrcCopy >> 16) & 0xFF:
        std::copy(in, in + count, out);
        return;
    case (NotSrcCopy >> 16) & 0xFF:
        for (int i = 0; i < count; ++i)
            out[i] = Opaque | ~in[i];
        return;
    case (SrcInvert >> 16) & 0xFF:
        for (int i = 0; i < count; ++i)
            out[i] = Opaque | (in[i] ^ out[i]);
        return;
    case (SrcPaint >> 16) & 0xFF:
        for (int i = 0; i < count; ++i)
            out[i] = Opaque | in[i] | out[i];
        return;
    case (SrcAnd >> 16) & 0xFF:
        for (int i = 0; i < count; ++i)
            out[i] = Opaque | (in[i] & out[i]);
        return;
    default:
        for (int i = 0; i < count; ++i)
            out[i] = Opaque | applyTable(table, BrushBits, in ? in[i] : 0, out[i]);
    }
}

// An operation whose result never depends on the source bit reads no source pixel, so the
// source's edges do not clip it.
bool usesSource(std::uint32_t table)
{
    return ((table >> 2) & 0x33) != (table & 0x33);
}

// The part of [start, start + length) that lies within [low, high), as a half-open range.
std::pair<std::int64_t, std::int64_t> clampRange(
    std::int64_t start, std::int64_t length, std::int64_t low, std::int64_t high)
{
    return { std::max(start, low), std::min(start + length, high) };
}

// The size of one side of a picture: 0 keeps the surface's side, -p takes p percent of it (at
// least 10), a positive value is the side itself. A side that does not fit gives none.
std::optional<int> pictureSide(Arg<int> requested, int own)
{
    const std::int64_t r = requested.value_or(0);
    std::int64_t side = r;
    if (r == 0)
        side = own;
    else if (r < 0)
        side = std::llround(double(own) * double(std::max<std::int64_t>(-r, 10)) / 100.0);
    if (side <= 0 || side > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(side);
}

} // namespace

void copyPanel(const DrawPanelUnit& source, Arg<int> sourceLeft, Arg<int> sourceTop, Arg<int> width, Arg<int> height,
    DrawPanelUnit& destination, Arg<int> destLeft, Arg<int> destTop, Arg<int> mode)
{
    const QSize sourceArea = source.drawingArea().size().boundedTo(source.surface().size());
    const QSize destArea = destination.drawingArea().size().boundedTo(destination.surface().size());

    const std::int64_t sl = sourceLeft.value_or(0);
    const std::int64_t st = sourceTop.value_or(0);
    const std::int64_t w = width.value_or(source.drawingArea().width());
    const std::int64_t h = height.value_or(source.drawingArea().height());
    const std::int64_t dl = destLeft.value_or(0);
    const std::int64_t dt = destTop.value_or(0);
    if (w <= 0 || h <= 0)
        return;
    // A source rectangle that touches the drawing area's edge still counts.
    if (sl > sourceArea.width() || st > sourceArea.height() || sl + w < 0 || st + h < 0)
        return;

    const std::uint32_t table = (rasterOperation(mode.value_or(CopyPlain)) >> 16) & 0xFF;
    const bool readsSource = usesSource(table);
    // Plain variables, not structured bindings: the copy below captures them, which clang takes
    // from version 16 on only.
    std::int64_t x0, x1, y0, y1;
    std::tie(x0, x1) = clampRange(dl, w, 0, destArea.width());
    std::tie(y0, y1) = clampRange(dt, h, 0, destArea.height());
    if (readsSource) {
        std::tie(x0, x1) = clampRange(dl - sl, sourceArea.width(), x0, x1);
        std::tie(y0, y1) = clampRange(dt - st, sourceArea.height(), y0, y1);
    }
    if (x0 >= x1 || y0 >= y1)
        return;

    // A shallow copy keeps the source pixels as they were when source and destination are one surface.
    const QImage from = source.surface();
    destination.paintSurface(QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0)), [&](QImage& to) {
        for (std::int64_t y = y0; y < y1; ++y) {
            auto* out = reinterpret_cast<QRgb*>(to.scanLine(int(y))) + x0;
            const QRgb* in = readsSource
                ? reinterpret_cast<const QRgb*>(from.constScanLine(int(y - dt + st))) + (x0 - dl + sl)
                : nullptr;
            transferRow(table, in, out, int(x1 - x0));
        }
    });
}

std::optional<ByteSet> panelPicture(const DrawPanelUnit& panel, Arg<int> width, Arg<int> height)
{
    const QImage& surface = panel.surface();
    const std::optional<int> w = pictureSide(width, surface.width());
    const std::optional<int> h = pictureSide(height, surface.height());
    if (!w || !h)
        return std::nullopt;
    // A picture too large for the file's 32-bit sizes is refused before any pixel is scaled.
    if (bmpRowStride(*w) * *h > std::numeric_limits<std::int32_t>::max() - 54)
        return std::nullopt;
    if (QSize(*w, *h) == surface.size())
        return encodeBmp24(surface);
    const QImage stretched = surface.scaled(*w, *h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return encodeBmp24(stretched);
}

} // namespace rt
