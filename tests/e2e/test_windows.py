"""The about and font-download windows on a real X server under openbox: modal loads, activation,
taskbar entries, closing, the focus afterwards and the download addresses handed to the desktop."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import expect, expect_equal  # noqa: E402

SCENARIO = "windows"
ABOUT_TITLE = "关于本软件"
FONT_TITLE = "字体下载与安装"
MAIN_IGNORE = harness.edit_box_rects("main")
# The page of the about window's browser box loads (or fails) on its own time.
ABOUT_IGNORE = [harness.unit_rect("about", "超文本浏览框1")]
SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"


def centred(window):
    t = harness.load_template(window)["window"]
    return ((harness.SCREEN_WIDTH - t["width"]) // 2, (harness.SCREEN_HEIGHT - t["height"]) // 2)


def addresses():
    """The three download addresses as the program's source states them."""
    with open(os.path.join(harness.SOURCE_DIR, "app", "addresses.h"), encoding="utf-8") as f:
        return dict(re.findall(r'inline const Text (\w+) = "([^"]*)";', f.read()))


def centre_of(window, unit):
    x, y, w, h = harness.unit_rect(window, unit)
    return x + w // 2, y + h // 2


def active_window(s):
    line = s.run("xprop", "-root", "-notype", "-f", "_NET_ACTIVE_WINDOW", "32x", " = $0", "_NET_ACTIVE_WINDOW")
    values = harness.parse_ints(line)
    return values[0] if values else None


def wait_active(s, win, what):
    s.wait_until(lambda: active_window(s) == win, timeout=10, what=what)
    return f"0x{win:x} is active"


def wait_on_top(s, win, below, what):
    """Waits until win lies above below in the window manager's stacking order: an activation that
    is passed on also brings the window forward, and a click lands on what lies on top."""
    def above():
        line = s.run("xprop", "-root", "-notype", "-f", "_NET_CLIENT_LIST_STACKING", "32x", " = $0+",
                     "_NET_CLIENT_LIST_STACKING")
        order = harness.parse_ints(line) or []
        return win in order and below in order and order.index(win) > order.index(below)
    s.wait_until(above, timeout=10, what=what)
    return f"0x{win:x} lies above 0x{below:x}"


def wait_gone(s, title):
    s.wait_until(lambda: not s.find_windows(title), timeout=10, what=f"{title!r} to close")
    return "closed"


def stays_absent(s, title, seconds=1.5):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        expect(not s.find_windows(title), f"a window {title!r} appeared")
        time.sleep(0.1)
    return f"no {title!r} window"


def no_taskbar_entry(s, win):
    state = s.wm_state(win)
    expect(SKIP_TASKBAR in state, f"_NET_WM_STATE is {state}")
    transient = s.xprop(win, "WM_TRANSIENT_FOR")
    return f"_NET_WM_STATE {state}; {transient or 'no WM_TRANSIENT_FOR'}"


def check_centred(s, win, window):
    frame = s.frame_geometry(win)
    expect_equal(frame[:2], centred(window), "frame top-left")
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

    s.click(main, *centre_of("main", "按钮5"))
    about = s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE)
    results.check("about window centred", lambda: check_centred(s, about, "about"))
    results.check("about window active", lambda: wait_active(s, about, "the about window to be active"))
    results.check("about window has no taskbar entry", lambda: no_taskbar_entry(s, about))
    s.save(s.capture(about), "about.png")

    # The main window is disabled: its font button takes no click, and activating it hands the
    # activation back to the about window.
    s.click(main, *centre_of("main", "按钮3"))
    results.check("a click on the main window opens nothing", lambda: stays_absent(s, FONT_TITLE))
    results.check("the about window stays active after the click",
                  lambda: wait_active(s, about, "the about window to be active again"))
    s.run("xdotool", "windowactivate", str(main), check=False)
    results.check("activating the main window brings the about window forward",
                  lambda: wait_active(s, about, "the activation to pass to the about window")
                  and wait_on_top(s, about, main, "the about window to lie above the main window"))

    s.click(about, *centre_of("about", "按钮3"))
    font = s.wait_window(FONT_TITLE)
    results.check("font window centred", lambda: check_centred(s, font, "font"))
    results.check("font window active", lambda: wait_active(s, font, "the font window to be active"))
    results.check("font window has no taskbar entry", lambda: no_taskbar_entry(s, font))
    s.save(s.capture(font), "font.png")

    addr = addresses()
    buttons = [("按钮1", "PrimaryDiskAddress"), ("按钮2", "BackupSiteAddress"), ("按钮3", "BackupDiskAddress")]
    for count, (button, constant) in enumerate(buttons, start=1):
        s.click(font, *centre_of("font", button))

        def handed(count=count, constant=constant):
            s.wait_until(lambda: len(opener.opened()) >= count, timeout=10, what="the opener to be run")
            expect_equal(opener.opened()[count - 1], addr[constant], constant)
            return addr[constant]
        results.check(f"{button} hands over {constant}", handed)
    results.check("the font window stays open", lambda: expect(s.find_windows(FONT_TITLE), "it closed") and "open")

    s.key(font, "Escape")
    results.check("Esc closes the font window", lambda: wait_gone(s, FONT_TITLE))
    results.check("the about window is still open", lambda: expect(s.find_windows(ABOUT_TITLE), "it closed") and "open")

    s.activate(about)
    s.click_close_button(about)
    results.check("the close button closes the about window", lambda: wait_gone(s, ABOUT_TITLE))

    # The main window is usable again with the focus on the button that opened the about window:
    # Space presses it.
    s.key(main, "space")
    results.check("Space on the main window opens the about window again",
                  lambda: s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE) and "opened")
    again = s.find_windows(ABOUT_TITLE)
    if again:
        results.check("centred again", lambda: check_centred(s, again[0], "about"))
        s.key(again[0], "Escape")
        results.check("Esc closes the about window", lambda: wait_gone(s, ABOUT_TITLE))
    s.key(main, "Escape")
    results.check("Esc on the main window ends the program with 0", lambda: expect_equal(s.wait_exit(), 0))


if __name__ == "__main__":
    harness.run(main)
