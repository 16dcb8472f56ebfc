#include "runtime/drawing/fonts.h"

#include "runtime/system/encoding.h"

#include <algorithm>

namespace rt {

LogFont defaultGuiLogFont()
{
    LogFont f;
    f.height = -12;
    f.weight = 400;
    f.charSet = 134;
    f.face = "宋体";
    return f;
}

QFont makeFont(const LogFont& lf)
{
    QFont font(toQt(lf.face));
    // Matching goes by the face name alone; fontconfig supplies its substitute for a face that
    // is not installed.
    font.setStyleStrategy(QFont::PreferDefault);
    if (lf.height < 0)
        font.setPixelSize(-lf.height);
    else if (lf.height > 0)
        font.setPixelSize(lf.height);
    else
        font.setPixelSize(-defaultGuiLogFont().height);
    font.setWeight(lf.weight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(int(lf.weight), 1, 1000)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    return font;
}

LogFont storedOrDefault(const LogFont* stored) { return stored ? *stored : defaultGuiLogFont(); }

} // namespace rt
