#pragma once
// Unit properties, moving units and loading windows.

#include "platform/types.h"

/// The current value of a unit property; an empty edit box gives none.
Value ReadUnitProperty(UnitRef unit, int property);
/// Writes a whole property value.
void WriteUnitProperty(UnitRef unit, int property, const Value& value);
/// Writes one member of a font property.
void WriteUnitProperty(UnitRef unit, int property, FontMember member, const Value& value);
/// Moves and/or resizes a unit; an omitted or -1 size keeps the current one.
void UnitMove(UnitRef unit, Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height);
/// Loads a window from its template; a modal load returns once the window is closed again.
bool LoadWindow(UnitRef window, Arg<UnitRef> parent, bool modal);
