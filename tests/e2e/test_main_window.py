"""The main window on a real X server under openbox: title, place (also at scale factor 2, where the
screen is lower than the window), frame rules, keyboard and closing."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import expect, expect_equal  # noqa: E402

SCENARIO = "main_window"
CLIENT = harness.client_size("main")
CENTRED = harness.centred("main", (harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT))

EDIT_INTERIORS = harness.EDIT_INTERIORS
PANELS = harness.PANELS
TAB_STOPS = [u["name"] for u in harness.units("main") if u["tabStop"] and u["visible"] and u["kind"] != "HtmlViewer"]
# A focus frame may reach a pixel or two past a unit's own rectangle.
FOCUS_RECTS = {name: harness.inset(harness.unit_rect("main", name), -2) for name in TAB_STOPS}
PANEL_RECTS = harness.PANEL_RECTS


def stable_capture(s, win):
    return s.capture(win).masked(EDIT_INTERIORS)


def focus_change(s, win, keys, baseline):
    """Presses keys and returns the tab-stop units whose focus frame changed against baseline."""
    s.key(win, *keys)
    s.wait_until(lambda: stable_capture(s, win) != baseline, timeout=5, what=f"{'+'.join(keys)} to move the focus")
    s.wait_settled(win, ignore=EDIT_INTERIORS)
    return harness.changed_units(baseline, stable_capture(s, win), FOCUS_RECTS)


def stays_unchanged(s, win, baseline, seconds=1.0):
    """None when the window keeps matching baseline for the given time, else the capture that differs."""
    return harness.first_change(lambda: stable_capture(s, win), baseline, seconds)


def check_geometry(s, win):
    client = s.client_geometry(win)
    frame = s.frame_geometry(win)
    expect_equal(client[2:], CLIENT, "client size")
    expect_equal(frame[:2], CENTRED, "frame top-left")
    return f"client {client[2]}x{client[3]}, frame at {frame[0]},{frame[1]}, extents {s.frame_extents(win)}"


def check_size_hints(s, win):
    hints = s.size_hints(win)
    expect_equal((hints.get("min_width"), hints.get("min_height")), CLIENT, "minimum size")
    expect_equal((hints.get("max_width"), hints.get("max_height")), CLIENT, "maximum size")
    # NorthWest gravity makes the requested position the frame's top-left.
    expect_equal(hints.get("win_gravity"), 1, "window gravity")
    return f"min = max = {CLIENT[0]}x{CLIENT[1]}, gravity NorthWest"


def check_allowed_actions(s, win):
    actions = set(s.allowed_actions(win))
    for missing in ("_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"):
        expect(missing not in actions, f"{missing} is allowed")
    for present in ("_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"):
        expect(present in actions, f"{present} is not allowed")
    return "minimise, move, close; no maximise, no resize"


def check_title_double_click(s, win):
    # Openbox maximises on a double click in the title bar when the window allows it.
    before = s.frame_geometry(win)
    left, _, top, _ = s.frame_extents(win)
    x, y = before[0] + before[2] // 2, before[1] + top // 2
    s.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1")
    time.sleep(0.5)  # A maximise would be a single configure; there is nothing to poll for.
    expect_equal(s.frame_geometry(win), before, "frame after a double click on the title")
    expect(not any("MAXIMIZED" in a for a in s.wm_state(win)), f"state {s.wm_state(win)}")
    return "size and place kept"


def check_drag_moves(s, win):
    before = s.frame_geometry(win)
    _, _, top, _ = s.frame_extents(win)
    x, y = before[0] + 60, before[1] + top // 2
    s.run("xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1")
    for step in range(1, 6):
        s.run("xdotool", "mousemove", "--sync", str(x + 10 * step), str(y + 8 * step))
    s.run("xdotool", "mouseup", "1")
    expected = (before[0] + 50, before[1] + 40, before[2], before[3])
    s.wait_until(lambda: s.frame_geometry(win) == expected, timeout=5, what="the window to follow the drag")
    # Back to the centre, so that later pictures match the first one.
    s.run("xdotool", "windowmove", "--sync", str(win), str(before[0]), str(before[1]))
    s.wait_until(lambda: s.frame_geometry(win)[:2] == before[:2], timeout=5, what="the window to move back")
    return f"moved by 50, 40 to {expected[0]},{expected[1]}"


def check_minimise(s, win):
    """Minimised with 按钮1 focused, the window stays minimised (its template has the min box on);
    restored, it gives the focus back to 按钮1."""
    s.key(win, "Tab")
    s.wait_settled(win, ignore=EDIT_INTERIORS)
    before = stable_capture(s, win)
    place = s.frame_geometry(win)
    s.run("xdotool", "windowminimize", "--sync", str(win))
    s.wait_until(lambda: "_NET_WM_STATE_HIDDEN" in s.wm_state(win), timeout=5, what="the window to be minimised")
    time.sleep(1.0)  # A window without the min box is back within this time; this one must not be.
    expect("_NET_WM_STATE_HIDDEN" in s.wm_state(win) and not s.is_viewable(win), "the minimise was undone")
    s.activate(win)
    # Openbox animates the restore by moving the frame up from the bottom of the screen, where part
    # of the window cannot be captured.
    s.wait_until(lambda: s.is_viewable(win) and s.frame_geometry(win) == place, timeout=5,
                 what="the window to come back to its place")
    s.wait_settled(win, ignore=EDIT_INTERIORS)
    expect_equal(harness.changed_units(before, stable_capture(s, win), FOCUS_RECTS), [], "focus after restoring")
    s.key(win, "shift+Tab")
    return "minimised for a second, restored, 按钮1 keeps the focus"


def check_tab_order(s, win, baseline):
    changed = focus_change(s, win, ["Tab"], baseline)
    expect_equal(changed, sorted(["编辑框1", "按钮1"]), "units changed by Tab from 编辑框1")
    back = focus_change(s, win, ["shift+Tab"], stable_capture(s, win))
    expect_equal(back, sorted(["编辑框1", "按钮1"]), "units changed by Shift+Tab from 按钮1")
    return "Tab from 编辑框1 reaches 按钮1; Shift+Tab returns"


def check_backtab_wraps(s, win, baseline):
    focused_edit = stable_capture(s, win)
    changed = focus_change(s, win, ["shift+Tab"], focused_edit)
    expect_equal(changed, sorted(["编辑框1", "按钮5"]), "units changed by Shift+Tab from 编辑框1")
    changed = focus_change(s, win, ["Tab"], stable_capture(s, win))
    expect_equal(changed, sorted(["编辑框1", "按钮5"]), "units changed by Tab from 按钮5")
    expect_equal(harness.changed_units(baseline, stable_capture(s, win), FOCUS_RECTS), [], "after the round trip")
    return "Shift+Tab from 编辑框1 reaches 按钮5; Tab from 按钮5 wraps to 编辑框1"


def check_enter_does_nothing(s, win, edit):
    """Enter in an edit box holding a new, unrendered name: no unit changes, the focus stays."""
    x, y, w, h = harness.unit_rect("main", edit)
    s.click(win, x + w - 6, y + h // 2)
    s.key(win, "ctrl+a")
    s.type_text(win, "张三" if edit == "编辑框1" else "Zoe")
    s.wait_settled(win, ignore=EDIT_INTERIORS)
    before = stable_capture(s, win)
    s.key(win, "Return")
    changed = stays_unchanged(s, win, before)
    if changed is not None:
        units = harness.changed_units(before, changed, {**FOCUS_RECTS, **PANEL_RECTS})
        raise AssertionError(f"Enter in {edit} changed {units or 'the window'}")
    return "no unit changed"


def check_preview_redraws(s, win):
    """The positive control for the Enter checks: 预览 does redraw the panels with the typed names."""
    before = stable_capture(s, win)
    s.click(win, *harness.unit_centre("main", "按钮1"))
    s.wait_until(lambda: harness.changed_units(before, stable_capture(s, win), PANEL_RECTS) == PANELS, timeout=5,
                 what="预览 to redraw all six panels")
    return "all six panels redrawn"


def check_exit(s, close, how):
    close()
    code = s.wait_exit()
    expect_equal(code, 0, f"exit code after {how}")
    harness.wait_until(lambda: not harness.group_alive(s.app), timeout=10, what="the web engine's helpers to end")
    return f"exit code {code}, no helper process left"


def main(binary):
    results = harness.Results(SCENARIO)
    with harness.Session(binary, SCENARIO) as s:
        win = s.wait_window(harness.MAIN_TITLE, ignore=EDIT_INTERIORS)
        shot = s.save(s.capture(win), "main.png")
        s.save(s.capture_screen(), "screen.png")
        print(f"     picture of the main window: {shot}")
        baseline = stable_capture(s, win)

        results.check("title is exact and mapped", lambda: expect_equal(s.window_name(win), harness.MAIN_TITLE))
        results.check("client size and centred frame", lambda: check_geometry(s, win))
        results.check("size hints fix the size", lambda: check_size_hints(s, win))
        results.check("allowed actions", lambda: check_allowed_actions(s, win))
        results.check("Tab from 编辑框1", lambda: check_tab_order(s, win, baseline))
        results.check("Shift+Tab from 编辑框1", lambda: check_backtab_wraps(s, win, baseline))
        results.check("title double click does not maximise", lambda: check_title_double_click(s, win))
        results.check("title drag moves", lambda: check_drag_moves(s, win))
        results.check("minimise and restore", lambda: check_minimise(s, win))
        results.check("Enter in 编辑框1", lambda: check_enter_does_nothing(s, win, "编辑框1"))
        results.check("Enter in 编辑框2", lambda: check_enter_does_nothing(s, win, "编辑框2"))
        results.check("预览 redraws", lambda: check_preview_redraws(s, win))
        s.save(s.capture(win), "after_preview.png")
        results.check("Esc ends the program", lambda: check_exit(s, lambda: s.key(win, "Escape"), "Esc"))

    # At scale factor 2 the 1280 x 1024 screen holds 640 x 512 of the window's pixels, fewer than its
    # height: the window is centred across, its title bar at the top of the screen.
    with harness.Session(binary, SCENARIO + "_scaled", extra_env={"QT_SCALE_FACTOR": "2"}) as s:
        scaled = [tuple(2 * v for v in r) for r in EDIT_INTERIORS]
        win = s.wait_window(harness.MAIN_TITLE, ignore=scaled)
        s.save(s.capture_screen(), "screen_scaled.png")

        def on_screen():
            x, y = s.frame_geometry(win)[:2]
            expect(y >= 0, f"frame top at {y}")
            half = (harness.SCREEN_WIDTH // 2, harness.SCREEN_HEIGHT // 2)
            expect_equal(x, 2 * harness.centred("main", half)[0], "frame left")
            return f"frame at {x},{y}"
        results.check("scale factor 2: the title bar lies on the screen", on_screen)
        results.check("scale factor 2: Esc ends the program", lambda: check_exit(s, lambda: s.key(win, "Escape"), "Esc"))

    # The close button makes the window manager send WM_DELETE_WINDOW, the same request as Close
    # in its window menu and its Alt+F4 binding.
    with harness.Session(binary, SCENARIO + "_close") as s:
        win = s.wait_window(harness.MAIN_TITLE, ignore=EDIT_INTERIORS)
        results.check("close button ends the program",
                      lambda: check_exit(s, lambda: s.click_close_button(win), "the close button"))
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
