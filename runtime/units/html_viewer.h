#pragma once
// The web-browser box: a web view filling the unit, showing the template's address. The box is
// drawn blank, as an empty page, until its window has first been painted; then it starts its
// control, the web engine's view, which opens the address.

#include "runtime/units/unit_widget.h"

#include <QWidget>

namespace rt {

class HtmlViewerUnit : public UnitWidget<QWidget> {
public:
    HtmlViewerUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    ~HtmlViewerUnit() override;
    Value read(int property) override;
    void write(int property, const Value& value) override;
    /// The web engine's view once the control has started, else null.
    QWidget* control() const { return m_view; }

    /// False when the web-browser control cannot be created on this machine.
    static bool controlAvailable();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startControl();
    void applyZoom();
    void applyAddress();
    QWidget* m_view = nullptr;
    bool m_startRequested = false;
    int m_zoom = 2;
    bool m_offline = false;
    bool m_silent = false;
    Text m_address;
};

/// The support library of the web-browser box: told when the program starts and ends.
void browserLibraryEnd();

} // namespace rt
