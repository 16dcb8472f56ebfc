"""The whole road as a new user walks it, on the real binary under openbox, as an ordinary user with a
HOME of its own: type a Chinese and an English name, preview, clear 反色, preview again, save through the
real Save As dialog by typing a bare name, open and close the about and font-download windows, press a
download button, and close the main window with its close button. The picture lands in the user's home
folder (there is no pictures folder), its panels equal the panels captured from the screen pixel for
pixel, and nothing else is left in HOME. The road is walked three times: on the harness's usual screen;
on a 640 x 480 screen, lower than the main window, where the window's title bar must still lie on the
screen; and at twice the pixels (QT_SCALE_FACTOR=2 on a 2560 x 1600 screen), where the panels must be
drawn sharp at the screen's pixels and the saved file must equal, byte for byte, that of the first
walk."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (ABOUT_TITLE, EDIT_INTERIORS, FILE_SIZE, FONT_TITLE, MAIN_TITLE, check_file,  # noqa: E402
                     decode_bmp, dialogs, expect, expect_equal, open_save_dialog, tree, unit_centre)

SCENARIO = "whole_road"
CHINESE_NAME = "王小明"
ENGLISH_NAME = "Ada"

SMALL_SCREEN = (640, 480)
SCALED_SCREEN = (2560, 1600)
SCALE = 2
ABOUT_IGNORE = [harness.ABOUT_BROWSER]
PANEL1 = harness.PANEL_RECTS["画板1"]


def at(scale, place):
    """A point or a rectangle of a template in the client coordinates of a window drawn at scale."""
    return tuple(v * scale for v in place)


class Prefixed:
    """The checks of one walk, named with a prefix, counted in the scenario's results."""

    def __init__(self, results, prefix):
        self.results, self.prefix = results, prefix

    def check(self, name, fn):
        return self.results.check(self.prefix + name, fn)


def check_on_screen(s, win, scale):
    """The frame's top-left lies on the screen, the window still centred across it."""
    x, y, width, height = s.frame_geometry(win)
    expect(x >= 0 and y >= 0, f"frame top-left at {x},{y}")
    logical = (s.screen[0] // scale, s.screen[1] // scale)
    expect_equal(x, harness.centred("main", logical)[0] * scale, "frame left")
    return f"frame at {x},{y} ({width} x {height}) on a {s.screen[0]} x {s.screen[1]} screen"


def panels_of(shot, scale=1):
    return [shot.crop(at(scale, harness.PANEL_RECTS[name])) for name in harness.PANELS]


def same_panels(shot, reference, scale=1):
    now, before = panels_of(shot, scale), panels_of(reference, scale)
    differing = [i + 1 for i in range(len(now)) if now[i] != before[i]]
    expect(not differing, f"panels {differing} changed")
    return "all six unchanged"


def check_sharp(shot, scale, path):
    """Each panel on the screen is drawn at the screen's pixels, not its picture blown up block by block,
    and shows the saved picture's panel: shrunk to it, it differs little, and its background is the same."""
    _, picture = decode_bmp(open(path, "rb").read())
    w, h = PANEL1[2], PANEL1[3]
    lines = []
    for i, panel in enumerate(panels_of(shot, scale)):
        saved = picture.crop(((i % 2) * w, (i // 2) * h, w, h))
        blocks = inked = off = 0
        for y in range(h):
            for x in range(w):
                block = {panel.pixel(x * scale + dx, y * scale + dy) for dx in range(scale) for dy in range(scale)}
                blocks += len(block) > 1
                mean = [sum(p[c] for p in block) / len(block) for c in range(3)]
                inked += saved.pixel(x, y) != saved.pixel(0, 0)
                off += max(abs(m - v) for m, v in zip(mean, saved.pixel(x, y))) > 96
        expect_equal(panel.pixel(0, 0), saved.pixel(0, 0), f"panel {i + 1} background")
        expect(blocks > inked // 4, f"panel {i + 1}: {blocks} of {w * h} blocks of {scale} x {scale} differ inside "
               f"({inked} pixels of ink): the picture blown up")
        expect(off < inked // 5, f"panel {i + 1}: {off} pixels far from the saved picture's")
        lines.append(f"{blocks} blocks")
    return "blocks of differing pixels in the six panels: " + ", ".join(lines)


def same_file(path, reference):
    expect(reference is not None, "no file from the first walk to compare with")
    data = open(path, "rb").read()
    differing = sum(1 for a, b in zip(data, reference) if a != b)
    expect(len(data) == len(reference) and differing == 0,
           f"{len(data)} bytes against {len(reference)}, {differing} differing")
    return f"all {len(data)} bytes equal"


def run_road(s, results, opener, scale=1, reference=None):
    """Walks the road; returns the saved file's bytes. At a scale above 1 the file must equal reference."""
    before = tree(s.home)
    edit_interiors = [at(scale, r) for r in EDIT_INTERIORS]
    panel1 = at(scale, PANEL1)
    s.launch()
    main = s.wait_window(MAIN_TITLE, ignore=edit_interiors)
    if s.screen != (harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT):
        results.check("the main window's title bar lies on the screen", lambda: check_on_screen(s, main, scale))
    first = s.capture(main)
    s.save(first, "1_start.png")

    # Typing alone changes no panel.
    s.type_into(main, at(scale, harness.unit_rect("main", "编辑框1")), CHINESE_NAME, 30 * scale,
                ignore=edit_interiors)
    s.type_into(main, at(scale, harness.unit_rect("main", "编辑框2")), ENGLISH_NAME, 12 * scale,
                ignore=edit_interiors)
    typed = s.capture(main)
    s.save(typed, "2_typed.png")
    results.check("typing draws nothing", lambda: same_panels(typed, first, scale))

    s.click(main, *at(scale, unit_centre("main", "按钮1")))
    s.wait_until(lambda: panels_of(s.capture(main), scale) != panels_of(typed, scale), what="the preview")
    s.wait_settled(main, ignore=edit_interiors)
    inverted = s.capture(main)
    s.save(inverted, "3_preview.png")
    results.check("the preview draws white on black",
                  lambda: expect_equal(inverted.crop(panel1).pixel(1, 1), (0, 0, 0), "background"))

    s.click(main, *at(scale, unit_centre("main", "选择框1")))
    s.click(main, *at(scale, unit_centre("main", "按钮1")))
    s.wait_until(lambda: s.capture(main).crop(panel1).pixel(1, 1) == (255, 255, 255), what="black on white")
    s.wait_settled(main, ignore=edit_interiors)
    plain = s.capture(main)
    s.save(plain, "4_plain.png")

    dialog = open_save_dialog(s, main, scale=scale)
    s.save(s.capture(dialog), "5_save_dialog.png")
    s.type_text(dialog, "road")
    s.key(dialog, "Return")
    target = os.path.join(s.home, "road.bmp")
    results.check("the save writes road.bmp at home", lambda: s.wait_until(
        lambda: not dialogs(s) and os.path.exists(target) and os.path.getsize(target) == FILE_SIZE,
        what=target) and target)
    if scale == 1:
        results.check("the file holds what the screen shows", lambda: check_file(target, plain))
    else:
        results.check("the panels on the screen are sharp and show the file's picture",
                      lambda: check_sharp(plain, scale, target))
        results.check("the file equals the file saved at one device pixel per pixel",
                      lambda: same_file(target, reference))
    saved = open(target, "rb").read() if os.path.exists(target) else None

    s.click(main, *at(scale, unit_centre("main", "按钮5")))
    about = s.wait_window(ABOUT_TITLE, ignore=[at(scale, r) for r in ABOUT_IGNORE])
    s.save(s.capture(about), "6_about.png")
    s.click(about, *at(scale, unit_centre("about", "按钮3")))
    font = s.wait_window(FONT_TITLE)
    s.save(s.capture(font), "7_font.png")
    s.click(font, *at(scale, unit_centre("font", "按钮2")))
    results.check("the middle download button hands over the backup site", lambda: s.wait_until(
        lambda: opener.opened() == [harness.addresses()["BackupSiteAddress"]], what="the opened address")
        and opener.opened()[0])
    s.key(font, "Escape")
    results.check("Esc closes the font window", lambda: s.wait_gone(FONT_TITLE))
    s.click_close_button(about)
    results.check("the close button closes the about window", lambda: s.wait_gone(ABOUT_TITLE))

    # The panels are as they were before the secondary windows opened.
    s.wait_settled(main, ignore=edit_interiors)
    results.check("the panels are kept", lambda: same_panels(s.capture(main), plain, scale))
    s.click_close_button(main)
    results.check("the close button ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    harness.wait_until(lambda: not harness.group_alive(s.app), timeout=15, what="the helper processes to end")
    results.check("only the saved file was written", lambda: expect_equal(
        [p for p in tree(s.home) if p not in before], ["road.bmp"], "new in HOME"))
    return saved


def walk(binary, results, scenario, screen=None, prefix="", scale=1, reference=None):
    with harness.OpenerStandIn() as opener:
        env = dict(opener.extra_env)
        if scale != 1:
            env["QT_SCALE_FACTOR"] = str(scale)
        with harness.Session(binary, scenario, start_program=False, extra_env=env,
                             unprivileged=True, screen=screen) as s:
            return run_road(s, Prefixed(results, prefix), opener, scale, reference)


def main(binary):
    results = harness.Results(SCENARIO)
    saved = walk(binary, results, SCENARIO)
    walk(binary, results, SCENARIO + "_640x480", screen=SMALL_SCREEN, prefix="640 x 480: ")
    walk(binary, results, SCENARIO + "_scaled", screen=SCALED_SCREEN, prefix="at twice the pixels: ", scale=SCALE,
         reference=saved)
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
