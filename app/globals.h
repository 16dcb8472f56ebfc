#pragma once
// The program's three process-wide tables and their set-up and teardown.

#include "platform/list.h"
#include "platform/types.h"

/// The six signature panels of the main window, in reading order.
extern List<UnitRef> panels;
/// One style caption per panel.
extern TextList styleNames;
/// One signature typeface name per panel.
extern TextList fontFaces;

/// Sets the three tables to empty lists.
void InitGlobals();
/// Frees the three tables and their texts.
void FreeGlobals();
