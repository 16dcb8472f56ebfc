/*
 * Turns a window template into a live window. The units are created, put into their parents and
 * stacked before the runtime gets a record of the window, so a failed creation leaves none. Events
 * are held until the visible units are shown; the ones raised afterwards may run handlers that
 * destroy the window, so each later step first checks a guarded pointer.
 */
#include "runtime/windows/loader.h"

#include "runtime/units/unit.h"
#include "runtime/windows/form_window.h"

#include <QCoreApplication>
#include <QPointer>

#include <map>

namespace rt {

namespace {

QPointer<QWidget> g_hidden;

// Creates the units in creation order (last stored first), puts each into its parent unit, and
// stacks them so that the first stored unit of each parent lies on top.
bool createUnits(FormWindow& window)
{
    const WindowTemplate& t = window.windowTemplate();
    for (auto it = t.units.rbegin(); it != t.units.rend(); ++it) {
        Unit* unit = createUnit(*it, t.id, &window);
        if (!unit)
            return false;
        window.addUnit(unit);
    }
    // Nesting needs a second pass, since a parent stored before its child is created after it.
    // Reparenting hides a widget and puts it at 0, 0, so the position is set here and the
    // visibility later.
    for (Unit* unit : window.unitsInCreationOrder()) {
        const UnitTemplate& u = unit->tmpl();
        if (u.parent != 0) {
            Unit* parent = window.findUnit(u.parent);
            unit->widget()->setParent(parent->widget());
            unit->widget()->move(u.left, u.top);
        }
    }
    // Units stored as A, B, C are raised C, B, A, which leaves A on top.
    for (auto it = t.units.rbegin(); it != t.units.rend(); ++it)
        window.findUnit(it->id)->widget()->raise();
    return true;
}

} // namespace

QWidget* hiddenWindow()
{
    if (!g_hidden) {
        g_hidden = new QWidget(nullptr, Qt::Window);
        g_hidden->setObjectName(QStringLiteral("runtime-hidden-window"));
    }
    return g_hidden;
}

void releaseHiddenWindow()
{
    delete g_hidden.data();
}

LoadedWindow* loadFromTemplate(const WindowTemplate& tmpl, QWidget* owner, bool hasParent, bool* loaded)
{
    Runtime& runtime = Runtime::instance();
    *loaded = false;
    QCoreApplication::processEvents();
    runtime.holdEvents();

    auto* window = new FormWindow(tmpl, owner);
    if (!createUnits(*window)) {
        delete window;
        runtime.releaseEvents();
        return nullptr;
    }
    LoadedWindow& record = runtime.addLoaded(&tmpl);
    record.window = window;
    record.hasParent = hasParent;
    // The id is captured by value because the window's own class is already destructed when this
    // signal comes.
    QObject::connect(window, &QObject::destroyed, [id = tmpl.id] { Runtime::instance().windowDestroyed(id); });

    for (Unit* unit : window->unitsInCreationOrder())
        unit->widget()->setVisible(unit->tmpl().visible);

    QCoreApplication::processEvents();
    runtime.releaseEvents();
    *loaded = true;

    // 'loaded' is already true here, so a window that its own handler destroys gives null but
    // still counts as loaded.
    QPointer<FormWindow> guard(window);
    runtime.raiseEvent(tmpl.id, tmpl.window.id, schema::Window::created.number);
    if (guard)
        runtime.raiseEvent(tmpl.id, tmpl.window.id, schema::Window::moved.number);
    if (guard)
        runtime.raiseEvent(tmpl.id, tmpl.window.id, schema::Window::resized.number);
    if (guard && tmpl.window.visible)
        guard->showAsLoaded();
    return guard ? runtime.findLoaded(tmpl.id) : nullptr;
}

} // namespace rt
