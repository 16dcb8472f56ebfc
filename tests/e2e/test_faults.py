"""Faults around the real binary: the web-browser control's helper missing at start and after start,
an unreachable page, a close request for the disabled main window, SIGTERM while a secondary window
is open, stdout and stderr on a closed pipe, windows destroyed by another X client, and nothing left
on disk but the file the user saved.

Without a display the program ends with exit code 1 and a clear message: test_no_display.py."""

import os
import shutil
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import ABOUT_TITLE, FONT_TITLE, MAIN_TITLE, expect, expect_equal  # noqa: E402

SCENARIO = "faults"
FATAL_TITLE = "错误"
MAIN_IGNORE = harness.edit_box_rects("main") + [harness.MAIN_BROWSER]
ABOUT_IGNORE = [harness.ABOUT_BROWSER]
PANEL1 = harness.PANEL_RECTS["画板1"]


def program_windows(s):
    """The titles of the program's viewable top-level windows."""
    out = s.run("xdotool", "search", "--onlyvisible", "--pid", str(s.app.pid), check=False)
    titles = []
    for win in out.split():
        name = s.window_name(int(win))
        if name is not None:
            titles.append(name)
    return sorted(titles)


def stays(s, predicate, what, seconds=2.0):
    """Checks predicate over a while; it must hold all the time."""
    expect(harness.first_change(predicate, True, seconds) is None, what)
    return what


def main_is_usable(s, main):
    """Unchecking 反色 and pressing "预览" draws the first panel anew: the main window takes input."""
    before = s.capture(main, PANEL1)
    s.click(main, *harness.unit_centre("main", "选择框1"))
    s.click(main, *harness.unit_centre("main", "按钮1"))
    s.wait_until(lambda: s.capture(main, PANEL1) != before, timeout=10, what="the panels to be drawn anew")
    return "the panels were drawn anew"


def find_ok_button(image):
    """The centre of the only push button of a message box: the widest run of rows in the box's
    lower half whose pixels differ from the box's background on both sides of a horizontal span."""
    background = image.pixel(2, image.height - 2)
    best = None
    for y in range(image.height // 2, image.height - 2):
        row = [image.pixel(x, y) != background for x in range(image.width)]
        xs = [x for x, differs in enumerate(row) if differs]
        if xs and (best is None or xs[-1] - xs[0] > best[1] - best[0]):
            best = (xs[0], xs[-1], y)
    expect(best is not None, "no button in the message box")
    left, right, _ = best
    rows = [y for y in range(image.height // 2, image.height - 2) if image.pixel(left, y) != background]
    return (left + right) // 2, (rows[0] + rows[-1]) // 2


# -- The helper missing when the program starts ---------------------------------------------

def helper_missing_at_start(binary, results):
    missing = os.path.join(tempfile.gettempdir(), "moji-no-such-folder", "QtWebEngineProcess")
    expect(not os.path.exists(missing), f"{missing} exists")
    with harness.Session(binary, SCENARIO + "_no_helper", extra_env={"QTWEBENGINEPROCESS_PATH": missing}) as s:
        box = s.wait_window(FATAL_TITLE)
        shot = s.capture(box)
        s.save(shot, "fatal_box.png")
        results.check("no helper: the fatal box, and no main window",
                      lambda: expect_equal(program_windows(s), [FATAL_TITLE]))
        results.check("no helper: the box's text is on stderr while it is open", lambda: expect(
            "载入启动窗口失败" in s.program_output() and "运行时出错!" in s.program_output(), s.program_output())
            and "运行时出错! ... 错误信息：载入启动窗口失败")
        x, y = find_ok_button(shot)
        s.click(box, x, y)
        results.check("no helper: OK ends the program with 255", lambda: expect_equal(s.wait_exit(), 255))
        results.check("no helper: no helper process was left", lambda: harness.wait_until(
            lambda: not harness.group_alive(s.app), timeout=10, what="the process group to end") and "none")


# -- The helper gone after start: the about window cannot be made ------------------------------

def helper_gone_after_start(binary, results):
    folder = tempfile.mkdtemp(prefix="moji-helper-")
    helper = os.path.join(folder, "QtWebEngineProcess")
    shutil.copy2(harness.WEB_ENGINE_HELPER, helper)
    try:
        with harness.Session(binary, SCENARIO + "_helper_gone", extra_env={"QTWEBENGINEPROCESS_PATH": helper}) as s:
            main = s.wait_window(MAIN_TITLE, ignore=MAIN_IGNORE)
            # With the helper in place, "关于软件" opens the about window: the copy serves.
            s.click(main, *harness.unit_centre("main", "按钮5"))
            about = s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE)
            s.click_close_button(about)
            results.check("helper copy: the about window opens and closes", lambda: s.wait_gone(ABOUT_TITLE))

            os.remove(helper)
            s.click(main, *harness.unit_centre("main", "按钮5"))
            results.check("helper gone: no about window and no other window", lambda: stays(
                s, lambda: program_windows(s) == [MAIN_TITLE], "the main window alone", seconds=3.0))
            results.check("helper gone: the main window is usable", lambda: main_is_usable(s, main))
            results.check("helper gone: nothing on stderr about an error", lambda: expect(
                "运行时出错" not in s.program_output(), s.program_output()) and "nothing")
            s.click_close_button(main)
            results.check("helper gone: closing the main window ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# -- The embedded page unreachable ---------------------------------------------------------

def page_unreachable(binary, results):
    # Every connection fails, whatever network the machine has: the proxy's port takes none.
    flags = "--disable-gpu --proxy-server=127.0.0.1:9"
    with harness.Session(binary, SCENARIO + "_unreachable", extra_env={"QTWEBENGINE_CHROMIUM_FLAGS": flags}) as s:
        main = s.wait_window(MAIN_TITLE, ignore=MAIN_IGNORE)

        def failure_page():
            box = s.capture(main, harness.MAIN_BROWSER)
            # The browser's own failure page: its dark icon at the top left on a white ground (its
            # text lies below the box's lower edge), not an empty box.
            icon = box.crop((0, 0, 100, box.height))
            return icon.count(lambda p: max(p) < 128) > 50 and len(box.colours()) >= 2 and box
        page = s.wait_until(failure_page, timeout=30, what="the browser's failure page")
        s.save(page, "failure_page.png")
        results.check("unreachable: the box shows the browser's failure page",
                      lambda: f"{len(page.colours())} colours")
        results.check("unreachable: no dialog, the main window alone", lambda: stays(
            s, lambda: program_windows(s) == [MAIN_TITLE], "the main window alone"))
        results.check("unreachable: the main window is usable", lambda: main_is_usable(s, main))
        s.click_close_button(main)
        results.check("unreachable: closing ends with 0", lambda: expect_equal(s.wait_exit(), 0))


# -- Closing the program while a secondary window is open ----------------------------------

def close_disabled_main(binary, results):
    with harness.Session(binary, SCENARIO + "_close_disabled") as s:
        main = s.wait_window(MAIN_TITLE, ignore=MAIN_IGNORE)
        s.click(main, *harness.unit_centre("main", "按钮5"))
        about = s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE)
        s.click_close_button(main)
        results.check("disabled main window: the window manager's close does nothing", lambda: stays(
            s, lambda: s.app.poll() is None and program_windows(s) == sorted([MAIN_TITLE, ABOUT_TITLE]),
            "both windows stay open", seconds=3.0))
        s.click_close_button(about)
        s.wait_gone(ABOUT_TITLE)
        results.check("after the about window: the main window is usable", lambda: main_is_usable(s, main))
        s.click_close_button(main)
        results.check("after the about window: the close button ends with 0",
                      lambda: expect_equal(s.wait_exit(), 0))


def sigterm_with_about_open(binary, results):
    folder = tempfile.mkdtemp(prefix="moji-sigterm-")
    path = os.path.join(folder, "signature.bmp")
    try:
        with harness.Session(binary, SCENARIO + "_sigterm") as s:
            main = s.wait_window(MAIN_TITLE, ignore=MAIN_IGNORE)
            harness.save_through_dialog(s, main, path)
            before = (open(path, "rb").read(), os.stat(path).st_mtime_ns, sorted(os.listdir(folder)))
            s.click(main, *harness.unit_centre("main", "按钮5"))
            s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE)
            s.app.send_signal(signal.SIGTERM)
            results.check("SIGTERM: the program ends", lambda: expect_equal(s.wait_exit(), -signal.SIGTERM))
            results.check("SIGTERM: its helper processes end too", lambda: harness.wait_until(
                lambda: not harness.group_alive(s.app), timeout=15, what="the process group to end") and "none left")
            after = (open(path, "rb").read(), os.stat(path).st_mtime_ns, sorted(os.listdir(folder)))
            results.check("SIGTERM: the saved file is untouched, no temporary file left",
                          lambda: expect(after == before, f"{after[1:]} != {before[1:]}") and before[2])
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# -- Stdout and stderr on a closed pipe ----------------------------------------------------------

def closed_pipe(binary, results):
    # As in "mojigongfang 2>&1 | true": the reader is gone before the program writes its first line.
    with harness.Session(binary, SCENARIO + "_closed_pipe", start_program=False) as s:
        reader, writer = os.pipe()
        os.close(reader)
        try:
            s.launch(output=writer)
        finally:
            os.close(writer)
        main = s.wait_window(MAIN_TITLE, ignore=MAIN_IGNORE)
        results.check("closed pipe: the main window is mapped", lambda: expect(s.is_viewable(main), "not viewable")
                      and "viewable")
        s.key(main, "Escape")
        results.check("closed pipe: Esc ends the program with 0", lambda: expect_equal(s.wait_exit(), 0))


# -- Windows destroyed by another X client -------------------------------------------------------

def destroyed_from_outside(binary, results):
    with harness.Session(binary, SCENARIO + "_destroyed") as s:
        main = s.wait_window(MAIN_TITLE, ignore=MAIN_IGNORE)
        # The about window destroyed while it is open counts as closed: the main window is enabled again.
        s.click(main, *harness.unit_centre("main", "按钮5"))
        about = s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE)
        s.run("xdotool", "windowclose", str(about))
        results.check("about destroyed: the main window alone is left", lambda: s.wait_gone(ABOUT_TITLE) and stays(
            s, lambda: program_windows(s) == [MAIN_TITLE], "the main window alone"))
        results.check("about destroyed: the main window is usable", lambda: main_is_usable(s, main))

        # The main window destroyed: the program ends as after its last close, and so do its helpers.
        s.run("xdotool", "windowclose", str(main))
        results.check("main destroyed: the program ends with 0", lambda: expect_equal(s.wait_exit(timeout=10), 0))
        results.check("main destroyed: its helper processes end too", lambda: harness.wait_until(
            lambda: not harness.group_alive(s.app), timeout=10, what="the process group to end") and "none left")
        results.check("main destroyed: no X error reported", lambda: expect(
            "XCB error" not in s.program_output(), s.program_output()) and "none")


# -- Nothing persisted ------------------------------------------------------------------------

def nothing_persisted(binary, results):
    with harness.Session(binary, SCENARIO + "_persisted", start_program=False) as s:
        start = harness.tree(s.home)
        saved = os.path.join(s.home, "signature.bmp")
        s.launch()
        main = s.wait_window(MAIN_TITLE, ignore=MAIN_IGNORE)
        s.click(main, *harness.unit_centre("main", "按钮1"))
        harness.save_through_dialog(s, main, saved)
        s.click(main, *harness.unit_centre("main", "按钮5"))
        about = s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE)
        s.click(about, *harness.unit_centre("about", "按钮3"))
        font = s.wait_window(FONT_TITLE)
        s.key(font, "Escape")
        s.wait_gone(FONT_TITLE)
        s.click_close_button(about)
        s.wait_gone(ABOUT_TITLE)
        s.click(main, *harness.unit_centre("main", "按钮3"))
        font = s.wait_window(FONT_TITLE)
        s.key(font, "Escape")
        s.wait_gone(FONT_TITLE)
        s.click_close_button(main)
        results.check("persisted: the run ends with 0", lambda: expect_equal(s.wait_exit(), 0))
        harness.wait_until(lambda: not harness.group_alive(s.app), timeout=15, what="the helper processes to end")
        written = [p for p in harness.tree(s.home) if p not in start and p != "signature.bmp"]
        results.check("persisted: nothing under HOME but the saved file", lambda: expect_equal(written, []))


def main(binary):
    results = harness.Results(SCENARIO)
    for scenario in (helper_missing_at_start, helper_gone_after_start, page_unreachable, close_disabled_main,
                     sigterm_with_about_open, closed_pipe, destroyed_from_outside, nothing_persisted):
        try:
            scenario(binary, results)
        except Exception as e:  # one scenario's harness failure does not hide the others' results
            results.fail(scenario.__name__, f"{type(e).__name__}: {e}")
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
