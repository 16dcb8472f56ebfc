// Copying between drawing panels and taking a panel's picture as a bitmap file image.

#include "platform/drawing.h"

void PanelCopy(UnitRef, Arg<int>, Arg<int>, Arg<int>, Arg<int>, Arg<UnitRef>, Arg<int>, Arg<int>, Arg<int>) {}

std::optional<ByteSet> PanelGetPicture(UnitRef, Arg<int>, Arg<int>) { return std::nullopt; }
