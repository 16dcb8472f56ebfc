#pragma once
// Dialogs, files, arithmetic and the desktop's opener.

#include "platform/types.h"

#include <initializer_list>

/// Shows the dialog of a common-dialog unit; true when the user confirmed it.
bool DialogOpen(UnitRef dialog);
/// Writes the byte sets, in order, to the file at the path; true when everything succeeded. The
/// bytes are read where they lie: a ByteSet passed here is not copied.
bool WriteToFile(const Text& path, std::initializer_list<ByteView> contents);
/// The remainder of a divided in turn by each divisor, with the sign of a; 0 is a fatal error.
double Remainder(double a, std::initializer_list<double> divisors);
/// Hands a web address to the desktop's opener; the outcome is not reported.
void OpenWebAddress(const Text& address);
