"""What the X server and the window manager say of a window: xprop and xwininfo output parsed
into numbers, atoms and geometry, the frame that openbox puts around a client, its close button,
and the stacking and activation of the program's windows.

WindowQueries is a part of Session: its methods ask the session's display through Session.run."""

import re

from .checks import HarnessError


def parse_hex_bytes(xprop_line):
    """The bytes of an xprop line printed with format 8x: 'NAME = 0xe5, 0xa2, ...'."""
    if "=" not in xprop_line:
        return None
    values = xprop_line.split("=", 1)[1].split(",")
    return bytes(int(v, 16) for v in values if v.strip())


def parse_ints(xprop_line):
    """The numbers of an xprop line such as 'NAME(CARDINAL) = 3, 3, 22, 3'."""
    if "=" not in xprop_line:
        return None
    return [int(v, 0) for v in xprop_line.split("=", 1)[1].split(",") if v.strip()]


def parse_atoms(xprop_line):
    """The atom names of an xprop line such as 'NAME(ATOM) = _NET_WM_ACTION_MOVE, ...'."""
    if "=" not in xprop_line:
        return None
    return [v.strip() for v in xprop_line.split("=", 1)[1].split(",") if v.strip()]


def parse_size_hints(values):
    """WM_NORMAL_HINTS read as 32-bit integers, as a dict with the fields whose flag is set."""
    names = ["flags", "x", "y", "width", "height", "min_width", "min_height", "max_width", "max_height",
             "width_inc", "height_inc", "min_aspect_num", "min_aspect_den", "max_aspect_num", "max_aspect_den",
             "base_width", "base_height", "win_gravity"]
    raw = dict(zip(names, values))
    flags = raw.get("flags", 0)
    hints = {"flags": flags}
    for bit, keys in [(1 << 4, ("min_width", "min_height")), (1 << 5, ("max_width", "max_height")),
                      (1 << 9, ("win_gravity",)), (1 << 2, ("x", "y")), (1 << 0, ("x", "y"))]:
        if flags & bit:
            hints.update({k: raw[k] for k in keys if k in raw})
    return hints


def parse_xwininfo(text):
    """Absolute client position and size from xwininfo output, as (x, y, width, height)."""
    fields = {}
    for line in text.splitlines():
        m = re.match(r"\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height|Map State):\s*(\S+)", line)
        if m:
            fields[m.group(1)] = m.group(2)
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"])), fields.get("Map State")


def pick_close_button(tree, title_bottom):
    """From 'xwininfo -tree' of a frame, the centre of the rightmost square button above the client
    area: where openbox puts the close button."""
    buttons = []
    for w, h, x, y in re.findall(r"\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", tree):
        w, h, x, y = int(w), int(h), int(x), int(y)
        if w == h and 8 <= w <= 32 and y + h <= title_bottom:
            buttons.append((x, y, w))
    if not buttons:
        return None
    x, y, size = max(buttons)
    return x + size // 2, y + size // 2


class WindowQueries:
    """The properties, geometry and stacking of the windows on the session's display."""

    def window_name(self, win):
        """The window's _NET_WM_NAME as text, or None."""
        raw = parse_hex_bytes(self.xprop(win, "_NET_WM_NAME", fmt="8x"))
        return raw.decode("utf-8", "replace") if raw is not None else None

    def is_viewable(self, win):
        return self._xwininfo(win)[1] == "IsViewable"

    def find_windows(self, title):
        """The viewable client windows whose _NET_WM_NAME is exactly title."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$", check=False)
        return [int(w) for w in out.split() if self.window_name(int(w)) == title]

    def xprop(self, win, prop, fmt=None):
        """One xprop line for a property of a window ('' when the window has none). With fmt (8x, 32i)
        the values are printed raw, as a comma-separated list, whatever xprop knows of the type."""
        cmd = ["xprop", "-id", str(win), "-notype"]
        if fmt:
            cmd += ["-f", prop, fmt, " = $0+"]
        return self.run(*cmd, prop, check=False).strip()

    def root_property(self, prop):
        """The numbers of a property of the root window that holds window ids (32x)."""
        line = self.run("xprop", "-root", "-notype", "-f", prop, "32x", " = $0+", prop)
        return parse_ints(line) or []

    def _xwininfo(self, win):
        return parse_xwininfo(self.run("xwininfo", "-id", str(win)))

    def client_geometry(self, win):
        """The client area's absolute (x, y, width, height)."""
        return self._xwininfo(win)[0]

    def frame_extents(self, win):
        """The frame widths (left, right, top, bottom) that the window manager added."""
        return tuple(parse_ints(self.xprop(win, "_NET_FRAME_EXTENTS")) or (0, 0, 0, 0))

    def frame_geometry(self, win):
        """The frame's absolute (x, y, width, height): the client area plus the extents."""
        x, y, w, h = self.client_geometry(win)
        left, right, top, bottom = self.frame_extents(win)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def _parent(self, win):
        found = re.search(r"Parent window id: (0x[0-9a-fA-F]+)", self.run("xwininfo", "-children", "-id", str(win)))
        return int(found.group(1), 16)

    def close_button(self, win):
        """The screen point at the centre of the frame's close button."""
        frame = self._parent(self._parent(win))
        point = pick_close_button(self.run("xwininfo", "-tree", "-id", str(frame)), self.client_geometry(win)[1])
        if point is None:
            raise HarnessError("no close button in the window frame")
        return point

    def size_hints(self, win):
        return parse_size_hints(parse_ints(self.xprop(win, "WM_NORMAL_HINTS", fmt="32i")) or [])

    def allowed_actions(self, win):
        return parse_atoms(self.xprop(win, "_NET_WM_ALLOWED_ACTIONS")) or []

    def wm_state(self, win):
        """The _NET_WM_STATE atoms of the window."""
        return parse_atoms(self.xprop(win, "_NET_WM_STATE")) or []

    def active_window(self):
        """The window that the window manager reports active, or None."""
        values = self.root_property("_NET_ACTIVE_WINDOW")
        return values[0] if values else None

    def lies_above(self, win, below):
        """True when win lies above below in the window manager's stacking order."""
        order = self.root_property("_NET_CLIENT_LIST_STACKING")
        return win in order and below in order and order.index(win) > order.index(below)
