#pragma once
// Drawing-panel operations.

#include "platform/types.h"

#include <initializer_list>

/// Copy modes of PanelCopy; any other number is a ternary raster-operation code.
enum CopyMode : int {
    CopyPlain = 1,
    CopyInverted = 2,
    CopyXor = 3,
    CopyOr = 4,
    CopyAnd = 5,
};

/// Fills a rectangle (the whole drawing area when omitted) with the background colour.
void PanelClear(UnitRef panel, Arg<int> left = Omitted, Arg<int> top = Omitted, Arg<int> width = Omitted,
    Arg<int> height = Omitted);
/// Writes each value as text, the first at (x, y); an omitted coordinate is the text position.
void PanelWriteAt(UnitRef panel, Arg<int> x, Arg<int> y, std::initializer_list<Text> values);
/// The width of the text measured as one line in the panel's font; no text gives 0.
int PanelTextWidth(UnitRef panel, const std::optional<Text>& value);
/// The height of the text measured as one line in the panel's font; no text gives 0.
int PanelTextHeight(UnitRef panel, const std::optional<Text>& value);
/// Copies a rectangle of a panel's memory surface onto a panel.
void PanelCopy(UnitRef source, Arg<int> sourceLeft = Omitted, Arg<int> sourceTop = Omitted, Arg<int> width = Omitted,
    Arg<int> height = Omitted, Arg<UnitRef> destination = Omitted, Arg<int> destLeft = Omitted,
    Arg<int> destTop = Omitted, Arg<int> mode = Omitted);
/// The panel's picture as a complete bitmap file image, or none.
std::optional<ByteSet> PanelGetPicture(UnitRef panel, Arg<int> width = Omitted, Arg<int> height = Omitted);
