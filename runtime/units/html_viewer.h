#pragma once
// The web-browser box: a QtWebEngine view filling the unit, showing the template's address.

#include "runtime/units/unit.h"

#include <QWidget>

class QWebEngineView;

namespace rt {

class HtmlViewerUnit : public QWidget, public Unit {
public:
    HtmlViewerUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    ~HtmlViewerUnit() override;
    QWidget* widget() override { return this; }
    Value read(int property) override;
    void write(int property, const Value& value) override;
    QWebEngineView* view() const { return m_view; }

    /// False when the web-browser control cannot be created on this machine.
    static bool controlAvailable();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyZoom();
    QWebEngineView* m_view = nullptr;
    int m_zoom = 2;
    bool m_offline = false;
    bool m_silent = false;
    Text m_address;
};

/// The support library of the web-browser box: told when the program starts and ends.
void browserLibraryEnd();

} // namespace rt
