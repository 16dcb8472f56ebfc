// Keeping an owned window off the taskbar under X11.
//
// Taskbars list every managed top-level window unless its _NET_WM_STATE holds
// _NET_WM_STATE_SKIP_TASKBAR. The state is written on the native window before it is first
// mapped: the window manager reads it when it takes the window on, and Qt adds its own states to
// the ones already stored instead of replacing them. Other platforms (offscreen included) have no
// taskbar to keep off.

#include "runtime/windows/taskbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#ifdef MOJI_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#endif

namespace rt {

#ifdef MOJI_HAVE_XCB
namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void addSkipTaskbarState(xcb_connection_t* connection, xcb_window_t native)
{
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    std::vector<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, native, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(values, values + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
        }
        std::free(reply);
    }
    if (std::find(atoms.begin(), atoms.end(), skipTaskbar) != atoms.end())
        return;
    atoms.push_back(skipTaskbar);
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, native, state, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()), atoms.data());
    xcb_flush(connection);
}

// Writes the state as soon as Qt has made the native window, before Qt maps it. Making the
// native window early instead would lose the frame from the window's position.
class SkipTaskbarWhenCreated : public QObject {
public:
    SkipTaskbarWhenCreated(QWidget* window, xcb_connection_t* connection)
        : QObject(window)
        , m_window(window)
        , m_connection(connection)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::WinIdChange && m_window->internalWinId())
            addSkipTaskbarState(m_connection, xcb_window_t(m_window->internalWinId()));
        return false;
    }

private:
    QWidget* m_window;
    xcb_connection_t* m_connection;
};

} // namespace
#endif

void keepOffTaskbar(QWidget& window)
{
#ifdef MOJI_HAVE_XCB
    // The offscreen platform offers the X11 interface too, without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow() || window.isVisible())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    if (window.internalWinId())
        addSkipTaskbarState(connection, xcb_window_t(window.internalWinId()));
    else
        window.installEventFilter(new SkipTaskbarWhenCreated(&window, connection));
#else
    Q_UNUSED(window);
#endif
}

} // namespace rt
