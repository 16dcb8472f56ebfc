/*
 * Fills the panel, typeface and caption tables when the main window is created, then draws one
 * signature per panel. The tables are matched by position, counted from 1, so entry i of each
 * describes the same panel. A render reads the names and the inverted box afresh from the window,
 * so it can be repeated after an edit.
 */
#include "globals.h"
#include "handlers.h"
#include "ids.h"
#include "platform/drawing.h"
#include "platform/units.h"

namespace {

const std::vector<std::optional<Text>> kFontFaces {
    "方正小篆体",
    "方正黄草简体",
    "方正硬笔行书简体",
    "云墨签名体",
    "华文行楷",
    "华文隶书",
};
const std::vector<std::optional<Text>> kStyleNames {
    "篆体签",
    "草书签",
    "行书签",
    "艺术签",
    "英文签",
    "英文签",
};

constexpr UnitRef kChineseName = ids::main::编辑框1;
constexpr UnitRef kEnglishName = ids::main::编辑框2;
constexpr UnitRef kInverted = ids::main::选择框1;

// Panels 1 to 4 show the Chinese name, and 5 and 6 the English one at the smaller size.
constexpr int kLastChinesePanel = 4;
constexpr int kCaptionSize = 9;
constexpr int kChineseSize = 36;
constexpr int kEnglishSize = 28;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;

Text orEmpty(const std::optional<Text>& text)
{
    return text.value_or(Text());
}

// An absent name is measured and written as the empty text.
const std::optional<Text> kEmptyText = Text();

} // namespace

void OnMainWindowCreated()
{
    using namespace ids::main;
    // The order of appending decides which typeface and caption a panel gets. All three tables
    // must be filled before the render below indexes them.
    for (UnitRef panel : { 画板1, 画板2, 画板3, 画板4, 画板5, 画板6 })
        panels.append(panel);
    fontFaces.replaceByCopy(kFontFaces);
    styleNames.replaceByCopy(kStyleNames);
    RenderSignatures();
}

void RenderSignatures()
{
    std::optional<Text> name = ReadUnitProperty(kChineseName, EditContent).text();
    const int count = panels.count();
    for (int i = 1; i <= count; ++i) {
        const UnitRef panel = panels.at(i);
        PanelClear(panel);
        if (ReadUnitProperty(kInverted, CheckBoxChecked).toBool()) {
            WriteUnitProperty(panel, PanelTextColour, kWhite);
            WriteUnitProperty(panel, PanelBackColour, kBlack);
        } else {
            WriteUnitProperty(panel, PanelTextColour, kBlack);
            WriteUnitProperty(panel, PanelBackColour, kWhite);
        }
        // The caption comes first because it and the name use the same font property, which is
        // overwritten for the name.
        WriteUnitProperty(panel, PanelFont, FontFace, "宋体");
        WriteUnitProperty(panel, PanelFont, FontSize, kCaptionSize);
        WriteUnitProperty(panel, PanelFont, FontBold, false);
        PanelWriteAt(panel, 5, 5, { orEmpty(styleNames.at(i)) });

        WriteUnitProperty(panel, PanelFont, FontFace, fontFaces.at(i));
        WriteUnitProperty(panel, PanelFont, FontSize, kChineseSize);
        WriteUnitProperty(panel, PanelFont, FontBold, false);
        if (i > kLastChinesePanel) {
            // The English name is read anew for every panel past the Chinese ones; the previous
            // name is released by the assignment.
            name = ReadUnitProperty(kEnglishName, EditContent).text();
            WriteUnitProperty(panel, PanelFont, FontSize, kEnglishSize);
            WriteUnitProperty(panel, PanelFont, FontBold, false);
        }

        // The name is not copied for the measures: it may be long.
        const std::optional<Text>& shown = name ? name : kEmptyText;
        // The measures use the panel's current font, so the name's face and final size must be set
        // by now.
        const int textWidth = PanelTextWidth(panel, shown);
        const int panelWidth = ReadUnitProperty(panel, PropWidth).toInt();
        // For a panel 180 wide and text 101 wide this gives 39.5, written at 39. Text wider than
        // the panel gives a negative x, so it overhangs both sides about equally.
        const double x = (double(panelWidth) - double(textWidth)) / 2.0;
        const int textHeight = PanelTextHeight(panel, shown);
        const int panelHeight = ReadUnitProperty(panel, PropHeight).toInt();
        const double y = (double(panelHeight) - double(textHeight)) / 2.0;
        // int() truncates toward zero: -10.5 becomes -10, not -11.
        PanelWriteAt(panel, int(x), int(y), { *shown });
    }
}
