#pragma once
// The frame metrics the runtime assumes when it turns a window's outer size into its client size.
// The window manager draws the real frame; templates state outer sizes, so the runtime fixes one
// frame of its own: a 3-pixel border on every side and a 22-pixel title bar.

#include <QSize>

namespace rt {

inline constexpr int FrameBorder = 3;
inline constexpr int TitleBarHeight = 22;

/// The client size of a window with the given outer size, border setting and title bar.
inline QSize clientSizeFor(QSize outer, int border, bool titleBar)
{
    if (border == 0)
        return outer;
    const int top = FrameBorder + (titleBar ? TitleBarHeight : 0);
    return QSize(outer.width() - 2 * FrameBorder, outer.height() - top - FrameBorder);
}

/// The outer size of a window with the given client size.
inline QSize outerSizeFor(QSize client, int border, bool titleBar)
{
    if (border == 0)
        return client;
    const int top = FrameBorder + (titleBar ? TitleBarHeight : 0);
    return QSize(client.width() + 2 * FrameBorder, client.height() + top + FrameBorder);
}

} // namespace rt
