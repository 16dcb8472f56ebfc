#pragma once
// Fonts made from stored LOGFONT-like records.

#include "runtime/templates/template_model.h"

#include <QFont>

namespace rt {

/// Tells the font system which free typefaces stand in for the Windows system faces that the
/// templates name ("宋体", "微软雅黑") when those are not installed.
void installSystemFaceSubstitutes();
/// The description of the system's default GUI font.
LogFont defaultGuiLogFont();
/// Makes a font from a record. Only the face, height, weight, italic, underline and strike-out
/// count: the character set, precisions, quality and pitch are always the defaults.
QFont makeFont(const LogFont& font);
/// The record of a unit's stored font, or that of the default GUI font.
LogFont storedOrDefault(const LogFont* stored);

} // namespace rt
