#pragma once
// Windows bitmap files: 24 bits per pixel, uncompressed, rows stored bottom-up.

#include "platform/types.h"

#include <QImage>

#include <optional>

namespace rt {

/// The bytes of one stored pixel row of a 24-bit bitmap of the given width, filler included.
std::int64_t bmpRowStride(int width);
/// The complete bitmap file image of the picture; none when it is empty or too large for the format.
std::optional<ByteSet> encodeBmp24(const QImage& image);

} // namespace rt
