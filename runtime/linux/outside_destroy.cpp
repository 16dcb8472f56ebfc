// Loaded windows destroyed by another X client.
//
// Any client of an X server may destroy any window (xdotool windowclose, xkill -id, a crashed
// compositor's clean-up). Qt does not tell the widget: it keeps a widget whose native window is
// gone, and the program would wait for a close that can no longer come. The X server reports the
// destruction to the window's own client as a DestroyNotify event, which the filter below reads
// before Qt does. Qt destroys the native windows of its own widgets only as it deletes or
// re-creates them, after which the widget no longer holds that window, so a DestroyNotify for a
// window that a loaded window still holds comes from outside.
//
// Qt later unmaps and destroys the gone native window itself as it deletes the widget; Qt 6.4
// logs the server's errors for those two requests only in its xcb debug output. Other platforms
// (offscreen included) have no other client that could destroy a window.

#include "runtime/windows/outside_destroy.h"

#include "runtime/core/runtime.h"
#include "runtime/windows/form_window.h"
#include "runtime/windows/modal.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#ifdef MOJI_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace rt {

#ifdef MOJI_HAVE_XCB
namespace {

class OutsideDestroyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        // The copy sent to the window itself, not the one sent to a parent for each child.
        if (destroyed->event != destroyed->window)
            return false;
        for (LoadedWindow* loaded : Runtime::instance().loadedWindows())
            if (loaded->window && xcb_window_t(loaded->window->internalWinId()) == destroyed->window) {
                windowDestroyedOutside(loaded->tmpl->id);
                break;
            }
        return false;
    }
};

} // namespace
#endif

void watchWindowsDestroyedOutside()
{
#ifdef MOJI_HAVE_XCB
    static bool watching = false;
    if (watching || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    watching = true;
    static OutsideDestroyFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
#endif
}

} // namespace rt
