#pragma once
// A loaded window: the top-level widget, the window's own unit and the keyboard rules.

#include "runtime/units/unit.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

namespace rt {

struct LoadedWindow;

class FormWindow : public QWidget, public Unit {
    Q_OBJECT
public:
    FormWindow(const WindowTemplate& tmpl, QWidget* owner);
    ~FormWindow() override;

    QWidget* widget() override { return this; }
    Value read(int property) override;
    void write(int property, const Value& value) override;
    void move(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height) override;

    const WindowTemplate& windowTemplate() const { return m_window; }
    /// Adds a created unit; units are kept in creation order.
    void addUnit(Unit* unit);
    Unit* findUnit(UnitId id);
    const std::vector<Unit*>& unitsInCreationOrder() const { return m_units; }

    /// The visible, enabled tab-stop units by tab order, ties in creation order.
    std::vector<Unit*> tabSequence() const;
    /// Places the window by its position setting, shows it and activates it.
    void showAsLoaded();
    bool hasTitleBar() const;
    /// Enables or disables the whole window, keeping the unit that had the focus for when the
    /// window is enabled and active again.
    void setWindowEnabled(bool enabled);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Unit* unitOfFocus() const;
    void passActivationToModal();

    const WindowTemplate& m_window;
    std::vector<Unit*> m_units;
    std::map<UnitId, Unit*> m_byId;
    bool m_minBox = true;
    bool m_firstFocusGiven = false;
    QPointer<QWidget> m_focusWhileDisabled;
};

} // namespace rt
