#include "runtime/drawing/fonts.h"

#include "runtime/system/encoding.h"

#include <QStringList>

#include <algorithm>

namespace rt {

void installSystemFaceSubstitutes()
{
    // AR PL UMing is a Song (Ming) face with SimSun's metrics at the sizes the templates use,
    // so captions keep the line heights they were laid out for; WenQuanYi Micro Hei is made
    // after Microsoft YaHei. They are used only when the named face itself is missing.
    QFont::insertSubstitutions(QStringLiteral("宋体"), { QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN") });
    QFont::insertSubstitutions(
        QStringLiteral("微软雅黑"), { QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei") });
}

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
    // The face is one literal name: QFont's family constructor would read commas as a list of
    // families and strip quotes, so that a name that is not installed could still find a font.
    QFont font;
    font.setFamilies(QStringList { toQt(lf.face) });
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

LogFont storedOrDefault(const LogFont* stored)
{
    return stored ? *stored : defaultGuiLogFont();
}

} // namespace rt
