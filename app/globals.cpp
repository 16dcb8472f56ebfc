/*
 * Defines the tables that the handlers share, and creates and releases them together.
 */
#include "globals.h"

List<UnitRef> panels;
TextList styleNames;
TextList fontFaces;

void InitGlobals()
{
    panels = List<UnitRef>();
    styleNames = TextList();
    fontFaces = TextList();
}

void FreeGlobals()
{
    panels.free();
    styleNames.free();
    fontFaces.free();
}
