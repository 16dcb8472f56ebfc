"""The whole road as a new user walks it, on the real binary under openbox, as an ordinary user with a
HOME of its own: type a Chinese and an English name, preview, clear 反色, preview again, save through the
real Save As dialog by typing a bare name, open and close the about and font-download windows, press a
download button, and close the main window with its close button. The picture lands in the user's home
folder (there is no pictures folder), its panels equal the panels captured from the screen pixel for
pixel, and nothing else is left in HOME. The road is walked twice: on the harness's usual screen, and on
a 640 x 480 screen, lower than the main window, where the window's title bar must still lie on the
screen."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (ABOUT_TITLE, EDIT_INTERIORS, FILE_SIZE, FONT_TITLE, MAIN_TITLE, check_file,  # noqa: E402
                     dialogs, expect, expect_equal, open_save_dialog, panels_of, tree, unit_centre)

SCENARIO = "whole_road"
CHINESE_NAME = "王小明"
ENGLISH_NAME = "Ada"

SMALL_SCREEN = (640, 480)
ABOUT_IGNORE = [harness.ABOUT_BROWSER]
PANEL1 = harness.PANEL_RECTS["画板1"]


class Prefixed:
    """The checks of one walk, named with a prefix, counted in the scenario's results."""

    def __init__(self, results, prefix):
        self.results, self.prefix = results, prefix

    def check(self, name, fn):
        return self.results.check(self.prefix + name, fn)


def check_on_screen(s, win):
    """The frame's top-left lies on the screen, the window still centred across it."""
    x, y, width, height = s.frame_geometry(win)
    expect(x >= 0 and y >= 0, f"frame top-left at {x},{y}")
    expect_equal(x, harness.centred("main", s.screen)[0], "frame left")
    return f"frame at {x},{y} ({width} x {height}) on a {s.screen[0]} x {s.screen[1]} screen"


def same_panels(shot, reference):
    now, before = panels_of(shot), panels_of(reference)
    differing = [i + 1 for i, name in enumerate(harness.PANELS) if now[name] != before[name]]
    expect(not differing, f"panels {differing} changed")
    return "all six unchanged"


def run_road(s, results, opener):
    before = tree(s.home)
    s.launch()
    main = s.wait_window(MAIN_TITLE, ignore=EDIT_INTERIORS)
    if s.screen != (harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT):
        results.check("the main window's title bar lies on the screen", lambda: check_on_screen(s, main))
    first = s.capture(main)
    s.save(first, "1_start.png")

    # Typing alone changes no panel.
    s.type_into(main, harness.unit_rect("main", "编辑框1"), CHINESE_NAME, 30, ignore=EDIT_INTERIORS)
    s.type_into(main, harness.unit_rect("main", "编辑框2"), ENGLISH_NAME, 12, ignore=EDIT_INTERIORS)
    typed = s.capture(main)
    s.save(typed, "2_typed.png")
    results.check("typing draws nothing", lambda: same_panels(typed, first))

    s.click(main, *unit_centre("main", "按钮1"))
    s.wait_until(lambda: panels_of(s.capture(main)) != panels_of(typed), what="the preview")
    s.wait_settled(main, ignore=EDIT_INTERIORS)
    inverted = s.capture(main)
    s.save(inverted, "3_preview.png")
    results.check("the preview draws white on black",
                  lambda: expect_equal(inverted.crop(PANEL1).pixel(1, 1), (0, 0, 0), "background"))

    s.click(main, *unit_centre("main", "选择框1"))
    s.click(main, *unit_centre("main", "按钮1"))
    s.wait_until(lambda: s.capture(main).crop(PANEL1).pixel(1, 1) == (255, 255, 255), what="black on white")
    s.wait_settled(main, ignore=EDIT_INTERIORS)
    plain = s.capture(main)
    s.save(plain, "4_plain.png")

    dialog = open_save_dialog(s, main)
    s.save(s.capture(dialog), "5_save_dialog.png")
    s.type_text(dialog, "road")
    s.key(dialog, "Return")
    target = os.path.join(s.home, "road.bmp")
    results.check("the save writes road.bmp at home", lambda: s.wait_until(
        lambda: not dialogs(s) and os.path.exists(target) and os.path.getsize(target) == FILE_SIZE,
        what=target) and target)
    results.check("the file holds what the screen shows", lambda: check_file(target, plain))

    s.click(main, *unit_centre("main", "按钮5"))
    about = s.wait_window(ABOUT_TITLE, ignore=ABOUT_IGNORE)
    s.save(s.capture(about), "6_about.png")
    s.click(about, *unit_centre("about", "按钮3"))
    font = s.wait_window(FONT_TITLE)
    s.save(s.capture(font), "7_font.png")
    s.click(font, *unit_centre("font", "按钮2"))
    results.check("the middle download button hands over the backup site", lambda: s.wait_until(
        lambda: opener.opened() == [harness.addresses()["BackupSiteAddress"]], what="the opened address")
        and opener.opened()[0])
    s.key(font, "Escape")
    results.check("Esc closes the font window", lambda: s.wait_gone(FONT_TITLE))
    s.click_close_button(about)
    results.check("the close button closes the about window", lambda: s.wait_gone(ABOUT_TITLE))

    # The panels are as they were before the secondary windows opened.
    s.wait_settled(main, ignore=EDIT_INTERIORS)
    results.check("the panels are kept", lambda: same_panels(s.capture(main), plain))
    s.click_close_button(main)
    results.check("the close button ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    harness.wait_until(lambda: not harness.group_alive(s.app), timeout=15, what="the helper processes to end")
    results.check("only the saved file was written", lambda: expect_equal(
        [p for p in tree(s.home) if p not in before], ["road.bmp"], "new in HOME"))


def walk(binary, results, scenario, screen=None, prefix=""):
    with harness.OpenerStandIn() as opener:
        with harness.Session(binary, scenario, start_program=False, extra_env=opener.extra_env,
                             unprivileged=True, screen=screen) as s:
            run_road(s, Prefixed(results, prefix), opener)


def main(binary):
    results = harness.Results(SCENARIO)
    walk(binary, results, SCENARIO)
    walk(binary, results, SCENARIO + "_640x480", screen=SMALL_SCREEN, prefix="640 x 480: ")
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
