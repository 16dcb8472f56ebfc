"""The main window on screen before the web engine starts, on a real X server under openbox: its
six panels drawn while the engine's helper process is held back, then the page loaded into the
same native window, mapped once; the about window's page likewise in the window that was mapped.

The web engine's helper is replaced by a gate: a script that waits until the scenario opens it and
then runs the real helper. Until then the engine cannot finish starting."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (ABOUT_TITLE, BLACK, EDIT_INTERIORS, MAIN_TITLE, WHITE, check_colours, expect,  # noqa: E402
                     expect_equal)

SCENARIO = "first_show"
MAIN_BOX = harness.MAIN_BROWSER
ABOUT_BOX = harness.ABOUT_BROWSER
EDIT_BOXES = [harness.inset(r, -2) for r in harness.edit_box_rects("main")]
# Every connection fails, whatever network the machine has: the page shown is the browser's own
# failure page, the same at every run.
FLAGS = "--disable-gpu --proxy-server=127.0.0.1:9"


class Gate:
    """A stand-in for the web engine's helper that runs the real one once the gate is open."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="moji-gate-")
        self.open_mark = os.path.join(self.folder, "open")
        self.calls = os.path.join(self.folder, "calls")
        self.helper = os.path.join(self.folder, "QtWebEngineProcess")
        with open(self.helper, "w") as f:
            f.write(f'#!/bin/sh\necho "$*" >> "{self.calls}"\n'
                    f'while [ ! -e "{self.open_mark}" ]; do sleep 0.05; done\n'
                    f'exec "{harness.WEB_ENGINE_HELPER}" "$@"\n')
        os.chmod(self.helper, 0o755)
        return self

    def __exit__(self, *exc):
        self.open()
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def open(self):
        open(self.open_mark, "w").close()

    def waiting(self):
        """True once the engine has asked for its helper, which now waits at the gate."""
        return os.path.exists(self.calls)


class StructureLog:
    """xev's record of the root window's substructure: which windows the window manager took into
    a frame, and which frames were unmapped or destroyed."""

    def __init__(self, s):
        self.s = s
        self.path = os.path.join(s.artifacts, "root_events.txt")
        self.file = open(self.path, "w")
        self.proc = subprocess.Popen(["xev", "-root", "-event", "substructure", "-event", "property"], env=s.env(),
                                     stdout=self.file, stderr=subprocess.STDOUT)
        # xev listens once it reports a change of a root property.
        def listening():
            s.run("xprop", "-root", "-format", "MOJI_PROBE", "8s", "-set", "MOJI_PROBE", "1")
            self.file.flush()
            return "PropertyNotify" in open(self.path).read()
        harness.wait_until(listening, timeout=10, what="xev to listen")
        self.root = int(re.search(r"Window id: (0x[0-9a-f]+)", s.run("xwininfo", "-root")).group(1), 16)

    def events(self):
        """(kind, window, parent) for each event so far; parent only for ReparentNotify."""
        self.file.flush()
        with open(self.path) as f:
            text = f.read()
        found = []
        for kind, window, rest in re.findall(r"^(\w+Notify) event,[^\n]*\n\s*event 0x[0-9a-f]+, window (0x[0-9a-f]+)(.*)$",
                                             text, re.M):
            parent = re.search(r"parent (0x[0-9a-f]+)", rest)
            found.append((kind, int(window, 16), int(parent.group(1), 16) if parent else None))
        return found

    def framed(self):
        """The client windows taken into a frame, in order, with their frames."""
        return [(w, p) for kind, w, p in self.events() if kind == "ReparentNotify" and p != self.root]

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        self.file.close()


def mapped_once(log, win):
    """The window was taken into a frame exactly once, no other window was, and its frame was
    never unmapped or destroyed."""
    framed = log.framed()
    expect_equal([w for w, _ in framed], [win], "windows taken into a frame")
    frame = framed[0][1]
    gone = [kind for kind, w, _ in log.events() if w == frame and kind in ("UnmapNotify", "DestroyNotify")]
    expect_equal(gone, [], "events of its frame")
    return f"0x{win:x}, one frame 0x{frame:x}, never unmapped"


def page_shown(s, win, title, box):
    """The failure page in a browser box: its dark icon at the top left on a white ground, where the
    box was blank before. The window must still be the one first mapped."""
    expect(s.find_windows(title) == [win], f"0x{win:x} is no longer the window titled {title!r}")
    shot = s.capture(win, box)
    icon = shot.crop((0, 0, 100, shot.height))
    return icon.count(lambda p: max(p) < 128) > 50 and len(shot.colours()) >= 2 and shot


def blank(shot):
    return expect_equal(shot.colours(), {bytes(WHITE)}, "colours of the browser box") and "white"


def run(s, gate, log, results):
    s.launch()

    # With the helper held back, the window comes up with its panels drawn.
    win = s.wait_until(lambda: (s.find_windows(MAIN_TITLE) or [None])[0], timeout=30,
                       what="the main window while the helper is held back")
    s.wait_until(gate.waiting, timeout=30, what="the engine to ask for its helper")
    s.wait_settled(win, ignore=EDIT_INTERIORS)
    held = s.capture(win)
    s.save(held, "helper_held_back.png")
    results.check("helper held back: the engine is waiting for it", lambda: expect(
        harness.group_alive(s.app) and not os.path.exists(gate.open_mark), "gate closed") and "gate closed")
    results.check("helper held back: the six panels are drawn", lambda: check_colours(held, WHITE, BLACK))
    results.check("helper held back: the browser box is blank", lambda: blank(held.crop(MAIN_BOX)))

    gate.open()
    if not results.check("page loaded: the box shows the page in the window first mapped", lambda: s.wait_until(
            lambda: page_shown(s, win, MAIN_TITLE, MAIN_BOX), timeout=60, what="the page") and "shown"):
        return
    s.wait_settled(win, ignore=EDIT_INTERIORS)
    loaded = s.capture(win)
    s.save(loaded, "page_loaded.png")
    results.check("page loaded: mapped once", lambda: mapped_once(log, win))
    # The window is activated once the engine has started, and 编辑框1 then shows the focus.
    results.check("page loaded: nothing else changed", lambda: expect_equal(
        loaded.masked([MAIN_BOX] + EDIT_BOXES), held.masked([MAIN_BOX] + EDIT_BOXES), "window")
        and "the window outside the box and the edit boxes as it was")

    # The about window: its page too goes into the window that was mapped.
    s.click(win, *harness.unit_centre("main", "按钮5"))
    about = s.wait_until(lambda: (s.find_windows(ABOUT_TITLE) or [None])[0], timeout=30, what="the about window")
    results.check("about window: its page in the window first mapped", lambda: s.wait_until(
        lambda: page_shown(s, about, ABOUT_TITLE, ABOUT_BOX), timeout=60, what="the about page") and "shown")
    s.save(s.capture(about), "about_page_loaded.png")
    results.check("about window: mapped once", lambda: expect_equal(
        [w for w, _ in log.framed()], [win, about], "windows taken into a frame") and "mapped once")
    s.click_close_button(about)
    s.wait_gone(ABOUT_TITLE)
    s.key(win, "Escape")
    results.check("Esc ends with 0", lambda: expect_equal(s.wait_exit(), 0))


def main(binary):
    results = harness.Results(SCENARIO)
    with Gate() as gate, harness.Session(binary, SCENARIO, start_program=False, extra_env={
            "QTWEBENGINEPROCESS_PATH": gate.helper, "QTWEBENGINE_CHROMIUM_FLAGS": FLAGS}) as s:
        log = StructureLog(s)
        try:
            run(s, gate, log, results)
        finally:
            log.close()
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
