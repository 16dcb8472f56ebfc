"""One X display with a window manager and the program on it: Xvfb, openbox and the program's
processes, a clean HOME, the unprivileged user a program may run as, a stand-in for the desktop's
URL opener, and the waits, captures and artefacts of a scenario."""

import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import traceback

from .checks import HarnessError, wait_until
from .images import parse_ppm
from .input import Input
from .x11 import WindowQueries, parse_hex_bytes, parse_ints

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
SANITIZER_VARIABLES = ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")
# The user an unprivileged program runs as when the tests run as root: nobody, in nogroup.
UNPRIVILEGED_USER = (65534, 65534)


def artifacts_root(binary):
    root = os.environ.get("MOJI_E2E_ARTIFACTS")
    if root:
        return root
    return os.path.join(os.path.dirname(os.path.abspath(binary)), "tests", "e2e", "artifacts")


def kill_group(proc, grace=3.0):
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


def tree(root):
    """Every file and folder under root, relative, with folders marked by a trailing slash."""
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        for d in dirs:
            found.append(os.path.normpath(os.path.join(rel, d)) + "/")
        for f in files:
            found.append(os.path.normpath(os.path.join(rel, f)))
    return sorted(found)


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
        kill_group(proc)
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


class Session(WindowQueries, Input):
    """One X display with openbox and the program; a context manager that always cleans up. Its
    window queries come from WindowQueries (x11.py), its clicks, keys and typing from Input
    (input.py)."""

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
                kill_group(proc)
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
            kill_group(self.app)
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

    # -- windows and pictures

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

    def wait_gone(self, title, timeout=10.0):
        """Waits until no viewable window has the title."""
        self.wait_until(lambda: not self.find_windows(title), timeout=timeout, what=f"{title!r} to close")
        return "closed"

    def wait_settled(self, win, timeout=15.0, quiet=0.6, ignore=(), tolerance=0):
        """Waits until the window's pixels outside the ignored rectangles stop changing for a moment,
        but for at most tolerance pixels (a blinking text cursor whose place is not known). A window of
        one colour has not been painted yet (a busy machine may take longer than a moment), so it
        never counts as settled."""
        state = {"last": None, "since": time.monotonic()}

        def still():
            raw = self.capture(win)
            now = time.monotonic()
            if raw.data == raw.data[:3] * (raw.width * raw.height):
                state["last"] = None
                return False
            img = raw.masked(ignore)
            last = state["last"]
            if (last is None or (img.width, img.height) != (last.width, last.height)
                    or img.differing_pixels(last) > tolerance):
                state["last"], state["since"] = img, now
                return False
            return now - state["since"] >= quiet
        self.wait_until(still, timeout=timeout, what="the window to settle")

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
