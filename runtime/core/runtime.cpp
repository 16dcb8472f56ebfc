/*
 * Keeps the form runtime's process-wide state and ties window templates, loaded windows, events
 * and message loops together. Templates are read first from the program's description; window
 * records point to them, and an event finds its handler through them by name. Destroying a window
 * removes its record, ends the loop of its modal load and, once the main loop has been entered and
 * no record is left, asks the registered loops to quit. Events must be held before the templates
 * are released, since raising one without its template is reported as misuse.
 */
#include "runtime/core/runtime.h"

#include "runtime/errors/fatal.h"
#include "runtime/templates/template_reader.h"
#include "runtime/templates/unit_schema.h"
#include "runtime/units/unit.h"
#include "runtime/windows/form_window.h"

#include <QEventLoop>

#include <algorithm>

namespace rt {

Runtime& Runtime::instance()
{
    static Runtime runtime;
    return runtime;
}

bool Runtime::readTemplates(std::string* error)
{
    if (!m_program) {
        if (error)
            *error = "no program was handed to the runtime";
        return false;
    }
    // Templates gather in a local list, so a failure part-way leaves m_templates as it was.
    std::vector<std::unique_ptr<WindowTemplate>> read;
    for (const auto& source : m_program->templates) {
        std::string why;
        auto t = readWindowTemplate(source.data, m_program->handlers, &why);
        if (!t) {
            if (error)
                *error = std::string(source.name) + ": " + why;
            return false;
        }
        for (const auto& other : read)
            if (other->id == t->id) {
                if (error)
                    *error = std::string(source.name) + ": window id used twice";
                return false;
            }
        read.push_back(std::make_unique<WindowTemplate>(std::move(*t)));
    }
    m_templates = std::move(read);
    return true;
}

// The pointer stays valid until the templates are released or read again; null means an unknown
// id.
const WindowTemplate* Runtime::findTemplate(WindowId id) const
{
    for (const auto& t : m_templates)
        if (t->id == id)
            return t.get();
    return nullptr;
}

void Runtime::releaseTemplates()
{
    m_templates.clear();
}

void Runtime::addExitRoutine(void (*routine)())
{
    if (std::find(m_exitRoutines.begin(), m_exitRoutines.end(), routine) == m_exitRoutines.end())
        m_exitRoutines.push_back(routine);
}

void Runtime::runExitRoutines()
{
    // Runs over a copy, because a routine may register another and so move the vector's storage.
    // One added during the run is not called: the clear below drops it.
    const auto routines = m_exitRoutines;
    for (auto routine : routines)
        routine();
    m_exitRoutines.clear();
}

void Runtime::dropExitRoutines()
{
    m_exitRoutines.clear();
}

void Runtime::raiseEvent(WindowId window, UnitId unitId, int event)
{
    if (eventsHeld())
        return;
    // Only units made from the templates raise events, and only the events of their kinds: any
    // other is a fault of the runtime itself, not an event that nothing is bound to.
    const WindowTemplate* t = findTemplate(window);
    const UnitTemplate* u = t ? t->findUnit(unitId) : nullptr;
    if (!u)
        reportMisuse(messages::UnitNotInTemplate, unitId);
    if (!kindHasEvent(u->kind, event))
        reportMisuse(messages::UnknownEvent, unitId, event);
    auto binding = u->events.find(event);
    if (binding == u->events.end())
        return;
    for (const auto& h : m_program->handlers)
        if (h.name == binding->second) {
            h.handler();
            return;
        }
}

LoadedWindow* Runtime::findLoaded(WindowId id)
{
    for (auto& w : m_loaded)
        if (w->tmpl->id == id)
            return w.get();
    return nullptr;
}

std::vector<LoadedWindow*> Runtime::loadedWindows()
{
    // Window-table order is the order of the templates in the program's description.
    std::vector<LoadedWindow*> out;
    for (const auto& t : m_templates)
        if (LoadedWindow* w = findLoaded(t->id))
            out.push_back(w);
    return out;
}

LoadedWindow& Runtime::addLoaded(const WindowTemplate* tmpl)
{
    auto w = std::make_unique<LoadedWindow>();
    w->tmpl = tmpl;
    m_loaded.push_back(std::move(w));
    // The reference survives later loads: the vector may move its pointers, but not the records
    // they own.
    return *m_loaded.back();
}

void Runtime::windowDestroyed(WindowId id)
{
    auto it = std::find_if(m_loaded.begin(), m_loaded.end(), [id](const auto& w) { return w->tmpl->id == id; });
    if (it == m_loaded.end())
        return;
    // Taken before the erase, which frees the record holding it.
    QEventLoop* modalLoop = (*it)->modalLoop;
    m_loaded.erase(it);
    if (m_innermostModal == id)
        m_innermostModal = 0;
    // The nested loop of a modal load ends once its window is gone. A window destroyed while a
    // load above it still runs ends its own loop as soon as the inner one has returned.
    if (modalLoop)
        modalLoop->exit(0);
    // Before the main loop is entered, losing the last window requests no quit; runMessageLoop
    // checks for an empty list itself.
    if (m_loaded.empty() && m_loopEntered)
        postQuitRequest();
}

Unit* Runtime::findUnit(UnitRef ref)
{
    LoadedWindow* w = findLoaded(ref.window);
    if (!w || !w->window)
        return nullptr;
    return w->window->findUnit(ref.unit);
}

Unit& Runtime::unit(UnitRef ref)
{
    Unit* u = findUnit(ref);
    if (!u)
        reportFatal(0, messages::UnitNotLoaded);
    return *u;
}

void Runtime::enterMainLoop()
{
    m_loopEntered = true;
}

void Runtime::postQuitRequest()
{
    // The flag outlasts the loops running now, so a request made before runMessageLoop starts its
    // loop still stops it.
    m_quitRequested = true;
    for (QEventLoop* loop : m_loops)
        loop->exit(0);
}

void Runtime::releaseWindows()
{
    // This list is built from the templates, so they must not have been released yet, or no window
    // would be deleted here.
    const auto loaded = loadedWindows();
    for (LoadedWindow* w : loaded)
        delete w->window.data();
    m_loaded.clear();
}

} // namespace rt
