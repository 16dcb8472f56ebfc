#include "runtime/windows/modal.h"

#include "runtime/core/runtime.h"
#include "runtime/windows/form_window.h"
#include "runtime/windows/loader.h"

#include <QEventLoop>

namespace rt {

bool loadWindow(WindowId id, bool hasParent, bool modal)
{
    Runtime& runtime = Runtime::instance();
    const WindowTemplate* tmpl = runtime.findTemplate(id);
    if (!tmpl)
        return false;
    if (LoadedWindow* existing = runtime.findLoaded(id)) {
        if (existing->window) {
            if (existing->window->isMinimized())
                existing->window->showNormal();
            else {
                existing->window->raise();
                existing->window->activateWindow();
            }
        }
        return true;
    }

    // A modally loaded window is owned by the hidden window, so it has no taskbar entry of its own.
    QWidget* owner = modal ? hiddenWindow() : nullptr;
    bool loaded = false;
    LoadedWindow* record = loadFromTemplate(*tmpl, owner, hasParent, &loaded);
    if (!loaded)
        return false;
    if (!modal || !record)
        return true;

    // The other parentless windows, in window-table order, each with its enabled state.
    for (LoadedWindow* other : runtime.loadedWindows()) {
        if (other == record || other->hasParent || !other->window)
            continue;
        record->disabledWindows.emplace_back(other->tmpl->id, other->window->isEnabled());
        other->window->setWindowEnabled(false);
    }
    record->modal = true;

    const WindowId saved = runtime.innermostModal();
    runtime.setInnermostModal(id);
    QEventLoop loop;
    record->modalLoop = &loop;
    runtime.pushLoop(&loop);
    if (!runtime.quitRequested() && runtime.innermostModal() == id)
        loop.exec();
    runtime.popLoop();
    if (LoadedWindow* still = runtime.findLoaded(id))
        still->modalLoop = nullptr;
    runtime.setInnermostModal(saved);
    return true;
}

void windowClosing(WindowId id)
{
    Runtime& runtime = Runtime::instance();
    LoadedWindow* record = runtime.findLoaded(id);
    if (!record)
        return;
    // A window that is gone by now is skipped.
    for (const auto& [window, enabled] : record->disabledWindows)
        if (LoadedWindow* other = runtime.findLoaded(window); other && other->window)
            other->window->setWindowEnabled(enabled);
    record->disabledWindows.clear();
    record->modal = false;
}

void windowDestroyedOutside(WindowId id)
{
    LoadedWindow* record = Runtime::instance().findLoaded(id);
    if (!record || !record->window)
        return;
    // The enabled states come back as at a close; the widget goes once the event being handled
    // is done, and its destruction does the rest: the nested loop of a modal load ends, and the
    // quit request follows when no loaded window is left.
    windowClosing(id);
    record->window->deleteLater();
}

} // namespace rt
