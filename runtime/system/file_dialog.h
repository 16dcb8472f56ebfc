#pragma once
// The file dialogs of the common dialog unit.

namespace rt {

class CommonDlgUnit;

/// Runs the file dialog that the unit's settings describe, blocking the unit's window; true when
/// the user confirmed a path, which then becomes the unit's file name.
bool openFileDialog(CommonDlgUnit& unit);

} // namespace rt
