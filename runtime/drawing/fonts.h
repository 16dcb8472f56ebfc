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

/// Whether the fonts that draw on memory surfaces are made apart from the fonts of the screen:
/// true while the screen is drawn at more device pixels than logical ones, where the font system
/// would otherwise hint and smooth the glyphs of a memory surface for the screen.
bool surfaceFontsApart();
/// The font that draws a font on memory surfaces: the font itself, or, while surface fonts are
/// made apart, the same font under a name of its own in the font system's cache, so that no
/// widget's text shares its glyphs.
QFont surfaceFont(const QFont& font);

/// While one lives, the font system makes its fonts as on a screen of one device pixel per
/// logical pixel. Every measure and every drawing with a surface font takes place inside one, so
/// that a memory surface holds the same pixels at every device pixel ratio. Scopes nest.
class SurfaceFontScope {
public:
    SurfaceFontScope();
    ~SurfaceFontScope();
    SurfaceFontScope(const SurfaceFontScope&) = delete;
    SurfaceFontScope& operator=(const SurfaceFontScope&) = delete;
};

} // namespace rt
