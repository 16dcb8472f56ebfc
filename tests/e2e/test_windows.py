"""The about and font-download windows on a real X server under openbox: modal loads, activation,
taskbar entries, a minimise that their templates do not allow, closing, the focus afterwards and the
download addresses handed to the desktop."""

import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import ABOUT_TITLE, FONT_TITLE, expect, expect_equal  # noqa: E402

SCENARIO = "windows"
MAIN_IGNORE = harness.edit_box_rects("main")
ABOUT_IGNORE = [harness.ABOUT_BROWSER]
SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"
HIDDEN = "_NET_WM_STATE_HIDDEN"


def wait_active(s, win, what):
    s.wait_until(lambda: s.active_window() == win, timeout=10, what=what)
    return f"0x{win:x} is active"


def wait_on_top(s, win, below, what):
    """Waits until win lies above below in the window manager's stacking order: an activation that
    is passed on also brings the window forward, and a click lands on what lies on top."""
    s.wait_until(lambda: s.lies_above(win, below), timeout=10, what=what)
    return f"0x{win:x} lies above 0x{below:x}"


def stays_absent(s, title, seconds=1.5):
    appeared = harness.first_change(lambda: s.find_windows(title), [], seconds)
    expect(appeared is None, f"a window {title!r} appeared")
    return f"no {title!r} window"


def no_taskbar_entry(s, win):
    state = s.wm_state(win)
    expect(SKIP_TASKBAR in state, f"_NET_WM_STATE is {state}")
    transient = s.xprop(win, "WM_TRANSIENT_FOR")
    return f"_NET_WM_STATE {state}; {transient or 'no WM_TRANSIENT_FOR'}"


class StructureEvents:
    """The structure events (UnmapNotify, MapNotify ...) of one window as another client sees them,
    through xev, each with the time it was read. A context manager; on entering it waits until xev
    listens, shown by a property that it writes onto the window reaching xev."""

    def __init__(self, s, win):
        self.s, self.win = s, win
        self.events = []

    def __enter__(self):
        self.proc = subprocess.Popen(["xev", "-id", str(self.win), "-event", "structure", "-event", "property"],
                                     env=self.s.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=self._read, daemon=True).start()

        def listening():
            self.s.run("xprop", "-id", str(self.win), "-f", "_MOJI_TEST_PROBE", "8s", "-set", "_MOJI_TEST_PROBE", "1")
            time.sleep(0.1)
            return self.first("PropertyNotify") is not None
        self.s.wait_until(listening, timeout=10, what="xev to listen")
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()
        return False

    def _read(self):
        for line in self.proc.stdout:
            kind = line.decode(errors="replace").split(" ", 1)[0]
            if kind.endswith("Notify"):
                self.events.append((time.monotonic(), kind))

    def first(self, kind, after=0.0):
        """The time of the first event of the kind read after the given time, or None."""
        return next((t for t, k in list(self.events) if k == kind and t > after), None)


def minimise_undone(s, win):
    """Minimises the window as the window manager's button does; it must be mapped again, and out of
    the hidden state, within a second."""
    place = s.frame_geometry(win)
    with StructureEvents(s, win) as events:
        s.run("xdotool", "windowminimize", str(win))
        unmapped = s.wait_until(lambda: events.first("UnmapNotify"), timeout=5,
                                what="the window manager to minimise the window")
        mapped = s.wait_until(lambda: events.first("MapNotify", after=unmapped), timeout=5,
                              what="the window to be mapped again")
    expect(mapped - unmapped <= 1.0, f"mapped again only after {mapped - unmapped:.2f} s")
    s.wait_until(lambda: s.is_viewable(win) and HIDDEN not in s.wm_state(win), timeout=1,
                 what="the window to be viewable and not hidden")
    # Openbox animates the restore by moving the frame; later clicks must find the window in place.
    s.wait_until(lambda: s.frame_geometry(win) == place, timeout=5, what="the window to be back in its place")
    return f"unmapped, then mapped again {1000 * (mapped - unmapped):.0f} ms later"


def check_centred(s, win, window):
    frame = s.frame_geometry(win)
    expect_equal(frame[:2], harness.centred(window, (harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT)), "frame top-left")
    return f"frame at {frame[0]},{frame[1]}"


def main(binary):
    results = harness.Results(SCENARIO)
    with harness.OpenerStandIn() as opener:
        with harness.Session(binary, SCENARIO, extra_env=opener.extra_env) as s:
            run_scenario(s, results, opener)
    return results.finish()


def run_scenario(s, results, opener):
    main = s.wait_window(harness.MAIN_TITLE, ignore=MAIN_IGNORE)
    results.check("the main window has a taskbar entry", lambda: expect(
        SKIP_TASKBAR not in s.wm_state(main), f"_NET_WM_STATE {s.wm_state(main)}") and "no skip state")

    s.click(main, *harness.unit_centre("main", "按钮5"))
    about = s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE)
    results.check("about window centred", lambda: check_centred(s, about, "about"))
    results.check("about window active", lambda: wait_active(s, about, "the about window to be active"))
    results.check("about window has no taskbar entry", lambda: no_taskbar_entry(s, about))
    s.save(s.capture(about), "about.png")

    # Openbox offers to minimise the about window although its template turns the min box off. A
    # minimised about window would have no taskbar entry to bring it back by, with the main window
    # disabled: the minimise is undone.
    results.check("a minimised about window is viewable again within a second", lambda: minimise_undone(s, about))
    results.check("the about window is active again",
                  lambda: wait_active(s, about, "the about window to be active after the minimise"))

    # The main window is disabled: its font button takes no click, and activating it hands the
    # activation back to the about window.
    s.click(main, *harness.unit_centre("main", "按钮3"))
    results.check("a click on the main window opens nothing", lambda: stays_absent(s, FONT_TITLE))
    results.check("the about window stays active after the click",
                  lambda: wait_active(s, about, "the about window to be active again"))
    results.check("the about window stays viewable after the click",
                  lambda: expect(s.is_viewable(about) and HIDDEN not in s.wm_state(about),
                                 f"viewable {s.is_viewable(about)}, state {s.wm_state(about)}") and "viewable")
    s.run("xdotool", "windowactivate", str(main), check=False)
    results.check("activating the main window brings the about window forward",
                  lambda: wait_active(s, about, "the activation to pass to the about window")
                  and wait_on_top(s, about, main, "the about window to lie above the main window"))

    s.click(about, *harness.unit_centre("about", "按钮3"))
    font = s.wait_window(FONT_TITLE)
    results.check("font window centred", lambda: check_centred(s, font, "font"))
    results.check("font window active", lambda: wait_active(s, font, "the font window to be active"))
    results.check("font window has no taskbar entry", lambda: no_taskbar_entry(s, font))
    s.save(s.capture(font), "font.png")

    addr = harness.addresses()
    buttons = [("按钮1", "PrimaryDiskAddress"), ("按钮2", "BackupSiteAddress"), ("按钮3", "BackupDiskAddress")]
    for count, (button, constant) in enumerate(buttons, start=1):
        s.click(font, *harness.unit_centre("font", button))

        def handed(count=count, constant=constant):
            s.wait_until(lambda: len(opener.opened()) >= count, timeout=10, what="the opener to be run")
            expect_equal(opener.opened()[count - 1], addr[constant], constant)
            return addr[constant]
        results.check(f"{button} hands over {constant}", handed)
    results.check("the font window stays open", lambda: expect(s.find_windows(FONT_TITLE), "it closed") and "open")

    s.key(font, "Escape")
    results.check("Esc closes the font window", lambda: s.wait_gone(FONT_TITLE))
    results.check("the about window is still open", lambda: expect(s.find_windows(ABOUT_TITLE), "it closed") and "open")

    s.activate(about)
    s.click_close_button(about)
    results.check("the close button closes the about window", lambda: s.wait_gone(ABOUT_TITLE))

    # The main window is usable again with the focus on the button that opened the about window:
    # Space presses it.
    s.key(main, "space")
    results.check("Space on the main window opens the about window again",
                  lambda: s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE) and "opened")
    again = s.find_windows(ABOUT_TITLE)
    if again:
        results.check("centred again", lambda: check_centred(s, again[0], "about"))
        s.key(again[0], "Escape")
        results.check("Esc closes the about window", lambda: s.wait_gone(ABOUT_TITLE))
    s.key(main, "Escape")
    results.check("Esc on the main window ends the program with 0", lambda: expect_equal(s.wait_exit(), 0))


if __name__ == "__main__":
    harness.run(main)
