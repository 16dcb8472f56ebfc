#pragma once
// Copying between drawing panels and taking a panel's picture as a bitmap file image.

#include "platform/types.h"

namespace rt {

class DrawPanelUnit;

/// Copies a rectangle of source's memory surface onto destination's with a copy mode or a
/// raster-operation code; see PanelCopy.
void copyPanel(const DrawPanelUnit& source, Arg<int> sourceLeft, Arg<int> sourceTop, Arg<int> width, Arg<int> height,
    DrawPanelUnit& destination, Arg<int> destLeft, Arg<int> destTop, Arg<int> mode);
/// The panel's memory surface as a complete 24-bit bitmap file image, stretched to the requested
/// sides; none when a side does not fit.
std::optional<ByteSet> panelPicture(const DrawPanelUnit& panel, Arg<int> width, Arg<int> height);

} // namespace rt
