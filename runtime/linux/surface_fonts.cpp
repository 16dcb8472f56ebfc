// Memory surfaces drawn with the same glyphs at every device pixel ratio.
//
// Linux only, because the cause is the font system of the Linux desktop: Qt's fontconfig font
// database takes each font's hinting and antialiasing from fontconfig's match for that font (slight
// hinting for most faces on Debian, none for WenQuanYi Zen Hei, antialiasing off where a rule says
// so), except while high-DPI scaling is active. Then it hints no font and smooths every font,
// whatever fontconfig says, since a glyph hinted to the logical pixel grid would be drawn on a
// screen of finer pixels. A memory surface is a picture of logical pixels that the program reads
// and saves; its glyphs must be those of a screen of one device pixel per logical pixel, or the
// saved picture would depend on the screen it was drawn on.
//
// No explicit hinting preference gives that: one preference holds for a font and for every
// fallback font that its text needs, while fontconfig's choice is made for each font on its own
// (a Latin name in DejaVu Sans, hinted slightly, falls back to WenQuanYi Zen Hei, not hinted, for
// its Chinese characters). So the font system is made to see no scaling while it makes the fonts
// of memory surfaces: Qt keeps whether scaling is active in one flag of its own, read when a font
// is made, and the flag is turned off for the moment of each surface measure and drawing. The
// surface fonts get a key of their own in Qt's font cache (a style strategy that the fontconfig
// font database does not read), so that they never share a cached font with the widgets, whose
// fonts are made for the screen.
//
// The drawing happens on the user-interface thread, as every drawing of this runtime does; no
// other thread makes fonts meanwhile.

#include "runtime/drawing/fonts.h"

#include <QtGui/private/qhighdpiscaling_p.h>

namespace rt {

namespace {

// Qt offers no setter for its flag. An explicit instantiation may name a private member, and the
// friend function that it defines hands the member's address out.
bool* scalingActiveFlag();

template <bool* Flag> struct ScalingActiveAccess {
    friend bool* scalingActiveFlag() { return Flag; }
};

template struct ScalingActiveAccess<&QHighDpiScaling::m_active>;

// How many scopes are open, and whether scaling was active when the outermost opened.
int g_scopes = 0;
bool g_scalingActive = false;

} // namespace

bool surfaceFontsApart()
{
    return g_scopes > 0 ? g_scalingActive : QHighDpiScaling::isActive();
}

QFont surfaceFont(const QFont& font)
{
    if (!surfaceFontsApart())
        return font;
    QFont apart(font);
    apart.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferDevice));
    return apart;
}

SurfaceFontScope::SurfaceFontScope()
{
    if (g_scopes++ == 0) {
        g_scalingActive = *scalingActiveFlag();
        *scalingActiveFlag() = false;
    }
}

SurfaceFontScope::~SurfaceFontScope()
{
    if (--g_scopes == 0)
        *scalingActiveFlag() = g_scalingActive;
}

} // namespace rt
