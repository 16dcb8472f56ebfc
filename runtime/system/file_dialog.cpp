// The common dialog's file dialogs.

#include "platform/system.h"

bool DialogOpen(UnitRef) { return false; }
