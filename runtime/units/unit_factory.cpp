/*
 * Maps a template's kind to the class that implements it and constructs the unit. A null result
 * means that no unit was made, so callers must check for it.
 */
#include "runtime/units/button.h"
#include "runtime/units/check_box.h"
#include "runtime/units/common_dialog.h"
#include "runtime/units/draw_panel.h"
#include "runtime/units/edit_box.h"
#include "runtime/units/html_viewer.h"
#include "runtime/units/label.h"
#include "runtime/units/pic_box.h"

namespace rt {

Unit* createUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
{
    switch (t.kind) {
    case UnitKind::EditBox:
        return new EditBoxUnit(t, window, parent);
    case UnitKind::Label:
    // One class serves both kinds and tells them apart by the template's kind.
    case UnitKind::TransLabel:
        return new CaptionUnit(t, window, parent);
    case UnitKind::Button:
        return new ButtonUnit(t, window, parent);
    case UnitKind::CheckBox:
        return new CheckBoxUnit(t, window, parent);
    case UnitKind::DrawPanel:
        return new DrawPanelUnit(t, window, parent);
    case UnitKind::CommonDlg:
        return new CommonDlgUnit(t, window, parent);
    case UnitKind::PicBox:
        return new PicBoxUnit(t, window, parent);
    case UnitKind::HtmlViewer:
        // Checked before construction, because a constructor could not answer with null.
        if (!HtmlViewerUnit::controlAvailable())
            return nullptr;
        return new HtmlViewerUnit(t, window, parent);
    // A window is not made here, so its kind ends at the null return below.
    case UnitKind::Window:
        break;
    }
    return nullptr;
}

} // namespace rt
