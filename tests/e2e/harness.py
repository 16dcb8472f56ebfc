"""End-to-end harness: the real binary on its own Xvfb display under openbox, driven by xdotool.

A scenario is a small script that the CTest registration runs as
``python3 test_NAME.py /path/to/mojigongfang``::

    import harness

    def main(binary):
        results = harness.Results("my_scenario")
        with harness.Session(binary, "my_scenario") as s:
            win = s.wait_window(harness.MAIN_TITLE)
            results.check("title is exact", lambda: harness.expect_equal(s.window_name(win), harness.MAIN_TITLE))
            before = s.capture(win)                         # an Image of the client area
            s.click(win, 128, 47)                           # client coordinates
            s.wait_until(lambda: s.capture(win) != before)  # poll, never sleep long
            s.save(s.capture(win), "after_click.png")       # into the scenario's artefact folder
            s.key(win, "Escape")
            results.check("Esc ends with 0", lambda: harness.expect_equal(s.wait_exit(), 0))
        return results.finish()

    if __name__ == "__main__":
        harness.run(main)

To close a window as a user does, use ``s.click_close_button(win)`` (the window manager then sends
WM_DELETE_WINDOW); openbox's Alt+F4 binding driven by xdotool now and then loses the key press.

Session starts Xvfb (on a free display chosen by Xvfb itself; a screen of SCREEN_WIDTH x SCREEN_HEIGHT
unless ``screen=(width, height)`` asks for another), openbox and the binary with a clean HOME and XDG
folders in a temporary directory, and ends every process it started on leaving the ``with`` block,
also when a check raised. With ``unprivileged=True`` the program runs as a user of its own (nobody,
through setpriv, when the tests run as root, for whom permission bits stop nothing), whose HOME is the
session's; ``s.user`` holds its (uid, gid) and ``s.give(path)`` hands a path to it. Unit places come
from the window templates: ``unit_rect("main",
"按钮1")`` gives a unit's rectangle in client coordinates. Artefacts go to $MOJI_E2E_ARTIFACTS/<scenario>
(CTest sets it), else to tests/e2e/artifacts/<scenario> beside the binary.
"""

import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

MAIN_TITLE = "墨迹工坊  v6.0"
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEMPLATE_DIR = os.path.join(SOURCE_DIR, "app", "windows")
SANITIZER_VARIABLES = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")


class HarnessError(Exception):
    """A step of the harness itself failed (a process did not start, a wait timed out)."""


# ---------------------------------------------------------------------------------------------
# Pure helpers: parsing tool output, templates and images.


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


def load_template(window):
    """A window template of app/windows by file stem ('main', 'about', 'font')."""
    with open(os.path.join(TEMPLATE_DIR, window + ".json"), encoding="utf-8") as f:
        return json.load(f)


def unit_rect(window, name):
    """A unit's (left, top, width, height) in client coordinates, from its template."""
    for unit in load_template(window)["units"]:
        if unit["name"] == name:
            return (unit["left"], unit["top"], unit["width"], unit["height"])
    raise KeyError(f"{window} has no unit {name}")


def unit_names(window, kind=None):
    """The names of a window's units in stored order, optionally of one kind only."""
    return [u["name"] for u in load_template(window)["units"] if kind is None or u["kind"] == kind]


def edit_box_rects(window):
    """The rectangles of a window's edit boxes, whose text cursor blinks while they have the focus."""
    return [unit_rect(window, name) for name in unit_names(window, "EditBox")]


def changed_units(before, after, rects):
    """The names of the rectangles (a dict name -> client rect) whose pixels differ between two captures."""
    return sorted(name for name, rect in rects.items() if before.crop(rect) != after.crop(rect))


def inset(rect, by):
    """A rectangle shrunk by 'by' pixels on every side."""
    x, y, w, h = rect
    return (x + by, y + by, max(0, w - 2 * by), max(0, h - 2 * by))


class Image:
    """An RGB picture: width, height and rows of 3-byte pixels, top row first."""

    def __init__(self, width, height, data):
        assert len(data) == width * height * 3
        self.width, self.height, self.data = width, height, bytes(data)

    def __eq__(self, other):
        return isinstance(other, Image) and (self.width, self.height, self.data) == (other.width, other.height, other.data)

    def __repr__(self):
        return f"Image({self.width}x{self.height})"

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, rect):
        """The part inside rect (x, y, w, h), clipped to the picture."""
        x, y, w, h = rect
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        if x1 <= x0 or y1 <= y0:
            return Image(0, 0, b"")
        rows = [self.data[(r * self.width + x0) * 3:(r * self.width + x1) * 3] for r in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def masked(self, rects, colour=(255, 0, 255)):
        """A copy with the given rectangles painted over, to leave them out of comparisons."""
        data = bytearray(self.data)
        fill = bytes(colour)
        for x, y, w, h in rects:
            for r in range(max(0, y), min(self.height, y + h)):
                x0, x1 = max(0, x), min(self.width, x + w)
                if x1 > x0:
                    data[(r * self.width + x0) * 3:(r * self.width + x1) * 3] = fill * (x1 - x0)
        return Image(self.width, self.height, data)

    def colours(self):
        """The set of distinct pixel colours."""
        return {self.data[i:i + 3] for i in range(0, len(self.data), 3)}

    def count(self, predicate):
        """How many pixels (r, g, b) satisfy predicate."""
        d = self.data
        return sum(1 for i in range(0, len(d), 3) if predicate((d[i], d[i + 1], d[i + 2])))

    def differing_pixels(self, other):
        """How many pixels differ from an image of the same size."""
        assert (self.width, self.height) == (other.width, other.height)
        a, b = self.data, other.data
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])

    def to_png(self):
        """The picture as PNG file bytes (8-bit RGB, no filter)."""
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        stride = self.width * 3
        raw = b"".join(b"\0" + self.data[r * stride:(r + 1) * stride] for r in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def parse_ppm(blob):
    """An Image from binary PPM (P6, maxval 255) bytes."""
    tokens, pos = [], 0
    while len(tokens) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos) + 1
            continue
        start = pos
        while not blob[pos:pos + 1].isspace():
            pos += 1
        tokens.append(blob[start:pos])
    if tokens[0] != b"P6" or int(tokens[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(tokens[1]), int(tokens[2])
    pos += 1
    return Image(width, height, blob[pos:pos + width * height * 3])


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    """Polls predicate until it returns a true value, which is returned; raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def expect_equal(actual, expected, what=""):
    if actual != expected:
        raise AssertionError(f"{what + ': ' if what else ''}expected {expected!r}, got {actual!r}")
    return f"{actual!r}"


def expect(condition, detail):
    if not condition:
        raise AssertionError(detail)
    return detail


# ---------------------------------------------------------------------------------------------
# Processes.

def artifacts_root(binary):
    root = os.environ.get("MOJI_E2E_ARTIFACTS")
    if root:
        return root
    return os.path.join(os.path.dirname(os.path.abspath(binary)), "tests", "e2e", "artifacts")


def _kill_group(proc, grace=3.0):
    """Ends a process started in its own session, with its children; SIGKILL after a grace time."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(timeout=grace)


def group_alive(proc):
    """True while any process of the session that proc leads is left (a started program's helpers)."""
    try:
        os.killpg(proc.pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def start_xvfb(log, timeout=20.0, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
    """Starts Xvfb with one screen of the given (width, height) on a display it picks itself; returns
    (process, ':N')."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
         "-dpi", "96", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,), stdout=log, stderr=log, start_new_session=True)
    os.close(write_fd)
    text = b""
    deadline = time.monotonic() + timeout
    try:
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or proc.poll() is not None:
                raise HarnessError("Xvfb did not report its display")
            ready, _, _ = select.select([read_fd], [], [], left)
            if ready:
                chunk = os.read(read_fd, 64)
                if not chunk:
                    raise HarnessError("Xvfb closed its display pipe")
                text += chunk
    except BaseException:
        _kill_group(proc)
        raise
    finally:
        os.close(read_fd)
    return proc, ":" + text.decode().strip()


class OpenerStandIn:
    """A stand-in for the desktop's URL opener, first on PATH: Qt runs xdg-open when no desktop
    portal is there. It only writes down what it was given. Use as a context manager; pass
    ``extra_env`` to a Session and read ``opened()``. An unprivileged program may run it too."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="moji-opener-")
        os.chmod(self.folder, 0o755)
        self.record = os.path.join(self.folder, "opened.txt")
        open(self.record, "w").close()
        os.chmod(self.record, 0o666)
        script = os.path.join(self.folder, "xdg-open")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.record}"\n')
        os.chmod(script, 0o755)
        self.extra_env = {"PATH": self.folder + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")}
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def opened(self):
        """The addresses handed over so far, one per call."""
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return f.read().splitlines()


# The user an unprivileged program runs as when the tests run as root: nobody, in nogroup.
UNPRIVILEGED_USER = (65534, 65534)


class Session:
    """One X display with openbox and the program; a context manager that always cleans up."""

    def __init__(self, binary, scenario, start_program=True, extra_env=None, unprivileged=False, screen=None):
        self.binary = os.path.abspath(binary)
        # The screen's (width, height); SCREEN_WIDTH x SCREEN_HEIGHT unless a scenario asks for another.
        self.screen = screen or (SCREEN_WIDTH, SCREEN_HEIGHT)
        self.scenario = scenario
        self.artifacts = os.path.join(artifacts_root(binary), scenario)
        self.start_program = start_program
        self.extra_env = dict(extra_env or {})
        self.unprivileged = unprivileged
        self.user = (os.getuid(), os.getgid())
        self.xvfb = self.wm = self.app = None
        self.display = None
        self.home = None
        self.exit_code = None
        self._private = None  # what the session made for the unprivileged user outside its HOME
        self._reports = {}  # sanitizer report prefix -> the prefix the unprivileged program writes to

    # -- lifecycle

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts, exist_ok=True)
        if self.unprivileged and os.geteuid() == 0:
            self.user = UNPRIVILEGED_USER
        self.home = tempfile.mkdtemp(prefix="moji-e2e-")
        for sub in ("config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(self.home, sub), mode=0o700)
        self.give(self.home)
        self._xlog = open(os.path.join(self.artifacts, "xvfb.log"), "wb")
        self.xvfb, self.display = start_xvfb(self._xlog, screen=self.screen)
        self._wmlog = open(os.path.join(self.artifacts, "openbox.log"), "wb")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.tool_env(), stdout=self._wmlog,
                                   stderr=self._wmlog, start_new_session=True)
        wait_until(self._wm_ready, timeout=20, what="openbox to manage the screen")
        if self.user != (os.getuid(), os.getgid()):
            self._prepare_user()
        if self.start_program:
            self.launch()

    # -- the unprivileged user

    def as_user(self, cmd):
        """The command line that runs cmd as the session's user (cmd itself when that is the caller)."""
        if self.user == (os.getuid(), os.getgid()):
            return list(cmd)
        uid, gid = self.user
        return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--", *cmd]

    def give(self, path):
        """Hands a file or a folder, with everything in it, to the session's user."""
        if self.user == (os.getuid(), os.getgid()):
            return path
        uid, gid = self.user
        os.chown(path, uid, gid)
        for folder, dirs, files in os.walk(path):
            for name in dirs + files:
                os.lchown(os.path.join(folder, name), uid, gid)
        return path

    def _user_can(self, *cmd):
        return subprocess.run(self.as_user(cmd), env=self.tool_env(), capture_output=True, timeout=15).returncode == 0

    def _prepare_user(self):
        """Makes sure the user reaches the display and the binary, and that sanitizer reports of its
        program reach the folders that the caller named."""
        self._private = tempfile.mkdtemp(prefix="moji-e2e-user-")
        os.chmod(self._private, 0o755)
        # Xvfb runs without access control; its socket must still be open to the user.
        if not self._user_can("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
            raise HarnessError(f"user {self.user[0]} cannot reach the display {self.display}")
        # A build tree inside a folder that only its owner may enter (such as /root) is out of the
        # user's reach; the binary needs nothing beside it, so a copy is run instead.
        if not self._user_can("test", "-x", self.binary):
            copy = os.path.join(self._private, os.path.basename(self.binary))
            shutil.copy2(self.binary, copy)
            os.chmod(copy, 0o755)
            self.binary = copy
            if not self._user_can("test", "-x", self.binary):
                raise HarnessError(f"user {self.user[0]} cannot run the program")
        reports = os.path.join(self._private, "reports")
        os.makedirs(reports)
        self.give(reports)
        for name in SANITIZER_VARIABLES:
            value = os.environ.get(name)
            if not value or "log_path=" not in value:
                continue
            options = []
            for option in value.split(":"):
                if option.startswith("log_path="):
                    wanted = option[len("log_path="):]
                    mine = os.path.join(reports, os.path.basename(wanted))
                    self._reports[wanted] = mine
                    option = "log_path=" + mine
                options.append(option)
            self.extra_env.setdefault(name, ":".join(options))

    def _collect_reports(self):
        """Sanitizer reports that the user's program wrote go where the caller asked for them."""
        for wanted, mine in self._reports.items():
            folder = os.path.dirname(mine)
            for name in os.listdir(folder) if os.path.isdir(folder) else []:
                if name.startswith(os.path.basename(mine)):
                    shutil.copy(os.path.join(folder, name), os.path.join(os.path.dirname(wanted),
                                                                         os.path.basename(wanted) + name[len(os.path.basename(mine)):]))

    def env(self, **overrides):
        """A clean environment for a process on this display: no inherited session, a fresh HOME."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu",
        }
        # A sanitizer build is told by the caller where to report and what to leave out.
        env.update({k: os.environ[k] for k in SANITIZER_VARIABLES if k in os.environ})
        env.update(self.extra_env)
        env.update(overrides)
        return {k: v for k, v in env.items() if v is not None}

    def tool_env(self):
        """The environment of the window manager and the X tools: the program's, in a locale that every
        machine has, whatever locale the program is given."""
        return self.env(LC_ALL="C.UTF-8")

    def launch(self, args=(), output=None):
        """Starts the program, as the session's user; its stdout and stderr go to the artefact folder,
        or both to the file descriptor given as output."""
        self._applog = open(os.path.join(self.artifacts, "program.log"), "wb")
        stdout = self._applog if output is None else output
        self.app = subprocess.Popen(self.as_user([self.binary, *args]), env=self.env(), cwd=self.home,
                                    stdout=stdout, stderr=subprocess.STDOUT, start_new_session=True)
        return self.app

    def close(self):
        """Ends the program, openbox and Xvfb (in that order) and removes the temporary HOME."""
        for proc in (self.app, self.wm, self.xvfb):
            try:
                _kill_group(proc)
            except Exception:
                traceback.print_exc()
        for name in ("_applog", "_wmlog", "_xlog"):
            f = getattr(self, name, None)
            if f:
                f.close()
        try:
            self._collect_reports()
        except Exception:
            traceback.print_exc()
        for folder in (self.home, self._private):
            if folder:
                shutil.rmtree(folder, ignore_errors=True)
        self.home = self._private = None

    def wait_exit(self, timeout=15.0):
        """The program's exit code; kills it and raises when it does not end in time."""
        try:
            self.exit_code = self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            try:
                self.save(self.capture_screen(), "exit_timeout.png")
            except Exception:
                pass
            _kill_group(self.app)
            raise HarnessError(f"the program did not end within {timeout:.0f} s (screen in exit_timeout.png)")
        return self.exit_code

    def program_output(self):
        """What the program has written to stdout and stderr so far."""
        self._applog.flush()
        with open(os.path.join(self.artifacts, "program.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    # -- tools

    def run(self, *cmd, timeout=15.0, check=True):
        """Runs an X tool on this display; returns its stdout as text."""
        r = subprocess.run(cmd, env=self.tool_env(), capture_output=True, timeout=timeout)
        if check and r.returncode != 0:
            raise HarnessError(f"{' '.join(cmd)} failed ({r.returncode}): {r.stderr.decode(errors='replace').strip()}")
        return r.stdout.decode("utf-8", "replace")

    def _wm_ready(self):
        if self.wm.poll() is not None:
            raise HarnessError("openbox ended at start")
        root = self.run("xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK", check=False)
        found = re.search(r"window id # (0x[0-9a-fA-F]+)", root)
        if not found:
            return False
        name = self.run("xprop", "-id", found.group(1), "-notype", "-f", "_NET_WM_NAME", "8x", "_NET_WM_NAME", check=False)
        return parse_hex_bytes(name) == b"Openbox"

    def wait_until(self, predicate, timeout=10.0, what="condition"):
        """Polls predicate; fails early when the program has ended."""
        def guarded():
            if self.app is not None and self.app.poll() is not None:
                raise HarnessError(f"the program ended (code {self.app.returncode}) while waiting for {what}")
            return predicate()
        return wait_until(guarded, timeout=timeout, what=what)

    # -- windows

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

    def wait_window(self, title, timeout=30.0, ignore=()):
        """Waits for exactly one viewable window with the exact title and for its frame, then for its
        pixels to settle outside the ignored client rectangles (blinking text cursors); returns its id."""
        def one():
            wins = self.find_windows(title)
            if len(wins) > 1:
                raise HarnessError(f"{len(wins)} windows titled {title!r}")
            if wins and parse_ints(self.xprop(wins[0], "_NET_FRAME_EXTENTS")):
                return wins[0]
            return None
        win = self.wait_until(one, timeout=timeout, what=f"a window titled {title!r}")
        self.wait_settled(win, ignore=ignore)
        return win

    def wait_settled(self, win, timeout=15.0, quiet=0.6, ignore=()):
        """Waits until the window's pixels outside the ignored rectangles stop changing for a moment. A
        window of one colour has not been painted yet (a busy machine may take longer than a moment),
        so it never counts as settled."""
        state = {"last": None, "since": time.monotonic()}

        def still():
            raw = self.capture(win)
            now = time.monotonic()
            if raw.data == raw.data[:3] * (raw.width * raw.height):
                state["last"] = None
                return False
            img = raw.masked(ignore)
            if img != state["last"]:
                state["last"], state["since"] = img, now
                return False
            return now - state["since"] >= quiet
        self.wait_until(still, timeout=timeout, what="the window to settle")

    def xprop(self, win, prop, fmt=None):
        """One xprop line for a property of a window ('' when the window has none). With fmt (8x, 32i)
        the values are printed raw, as a comma-separated list, whatever xprop knows of the type."""
        cmd = ["xprop", "-id", str(win), "-notype"]
        if fmt:
            cmd += ["-f", prop, fmt, " = $0+"]
        return self.run(*cmd, prop, check=False).strip()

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

    def click_close_button(self, win):
        """Clicks the frame's close button; the window manager then asks the program to close the
        window with WM_DELETE_WINDOW. (Openbox's Alt+F4 binding, driven by xdotool, now and then
        loses the key press, so scenarios close windows this way.)"""
        x, y = self.close_button(win)
        self._move_and_click([], x, y, 1)

    def size_hints(self, win):
        return parse_size_hints(parse_ints(self.xprop(win, "WM_NORMAL_HINTS", fmt="32i")) or [])

    def allowed_actions(self, win):
        return parse_atoms(self.xprop(win, "_NET_WM_ALLOWED_ACTIONS")) or []

    def wm_state(self, win):
        """The _NET_WM_STATE atoms of the window."""
        return parse_atoms(self.xprop(win, "_NET_WM_STATE")) or []

    # -- input

    def activate(self, win):
        self.run("xdotool", "windowactivate", "--sync", str(win))

    def click(self, win, x, y, button=1):
        """A real (XTEST) click at client coordinates of the window."""
        self._move_and_click(["--window", str(win)], x, y, button)

    def _move_and_click(self, where, x, y, button):
        # "mousemove --sync" waits for the pointer to move, which it never does when it is already
        # on the target: a step aside first makes the move a real one.
        self.run("xdotool", "mousemove", *where, str(x + 1), str(y))
        self.run("xdotool", "mousemove", *where, "--sync", str(x), str(y), "click", str(button))

    def key(self, win, *keys):
        """Real key presses (xdotool names: Tab, shift+Tab, Return, Escape, alt+F4) into the active window."""
        if win is not None:
            self.activate(win)
        self.run("xdotool", "key", "--clearmodifiers", "--delay", "30", *keys)

    def type_text(self, win, text):
        """Types Unicode text as key presses into the window's focused unit."""
        if win is not None:
            self.activate(win)
        # xdotool types a character that the keyboard map lacks on a spare key, which it maps back
        # within the delay after the release; a program whose event loop is busy for longer reads
        # the key after that and loses the character. Such characters get a longer delay.
        delay = "40" if text.isascii() else "300"
        self.run("xdotool", "type", "--clearmodifiers", "--delay", delay, "--", text, timeout=60)

    # -- pictures

    def capture(self, win, rect=None):
        """The window's client area (or a client-relative rectangle of it) as an Image."""
        blob = subprocess.run(["import", "-silent", "-window", str(win), "-depth", "8", "ppm:-"], env=self.tool_env(),
                              capture_output=True, timeout=15).stdout
        if not blob:
            raise HarnessError(f"could not capture window {win}")
        img = parse_ppm(blob)
        return img.crop(rect) if rect else img

    def capture_screen(self):
        return self.capture("root")

    def save(self, image, name):
        """Writes an Image as PNG into the artefact folder; returns the path."""
        path = os.path.join(self.artifacts, name)
        with open(path, "wb") as f:
            f.write(image.to_png())
        return path


# ---------------------------------------------------------------------------------------------
# Results.

class Results:
    """Named checks of one scenario; a check is a callable that raises AssertionError on failure."""

    def __init__(self, scenario):
        self.scenario = scenario
        self.passed = self.failed = 0

    def check(self, name, fn):
        try:
            detail = fn()
        except Exception as e:
            self.failed += 1
            kind = "" if isinstance(e, AssertionError) else type(e).__name__ + ": "
            print(f"FAIL {name}: {kind}{e}", flush=True)
            return False
        self.passed += 1
        print(f"ok   {name}{': ' + str(detail) if detail else ''}", flush=True)
        return True

    def fail(self, name, detail):
        self.failed += 1
        print(f"FAIL {name}: {detail}", flush=True)

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed", flush=True)
        return 0 if self.failed == 0 and self.passed > 0 else 1


def run(main):
    """Runs main(binary) from the command line; a harness failure counts as a failed run."""
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} /path/to/mojigongfang", file=sys.stderr)
        sys.exit(2)
    # CTest ends a scenario that runs too long with SIGTERM; turning it into SystemExit lets every
    # Session close its processes on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        code = main(sys.argv[1])
    except Exception:
        traceback.print_exc()
        print("0 passed, 1 failed (harness error)")
        code = 1
    sys.exit(code)
