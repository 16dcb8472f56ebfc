/*
 * Lays the panels out in two columns on the canvas unit, then writes the canvas picture to the
 * file chosen in the dialog. The panels are copied as last drawn, without a new render, and panel
 * 1's size serves for every cell.
 */
#include "globals.h"
#include "handlers.h"
#include "ids.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/units.h"

#include <cmath>

namespace {

constexpr UnitRef kSaveDialog = ids::main::通用对话框1;
constexpr UnitRef kCanvas = ids::main::保存图片;
constexpr double kColumns = 2.0;
constexpr double kParityTolerance = 1e-7;

int panelWidth()
{
    return ReadUnitProperty(panels.at(1), PropWidth).toInt();
}
int panelHeight()
{
    return ReadUnitProperty(panels.at(1), PropHeight).toInt();
}

} // namespace

void SaveSignatureImage()
{
    if (!DialogOpen(kSaveDialog))
        return;

    const double canvasWidth = panelWidth() * kColumns;
    const double rows = panels.count() / kColumns;
    const double canvasHeight = panelHeight() * rows;
    // Six panels of 180 by 100 make 2 columns and 3 rows, so the canvas becomes 360 by 300.
    UnitMove(kCanvas, Omitted, Omitted, int(canvasWidth), int(canvasHeight));

    int y = 0;
    const int count = panels.count();
    for (int i = 1; i <= count; ++i) {
        const bool even = std::fabs(Remainder(double(i), { kColumns })) <= kParityTolerance;
        const int x = even ? panelWidth() : 0;
        PanelCopy(panels.at(i), Omitted, Omitted, Omitted, Omitted, kCanvas, x, y, CopyPlain);
        // Only a right-hand panel ends a row: panels 1 and 2 share y = 0, panels 3 and 4 share y =
        // 100.
        if (x > 0)
            y = int(double(y) + double(panelHeight()));
    }

    const std::optional<ByteSet> picture = PanelGetPicture(kCanvas);
    const Text path = ReadUnitProperty(kSaveDialog, DialogFileName).text().value_or(Text());
    // A missing picture writes nothing rather than emptying the file the user chose.
    if (picture)
        WriteToFile(path, { *picture });
}
