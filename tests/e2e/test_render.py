"""The six signature panels on a real X server: drawn before the window first appears, left alone
by typing and by 反色, drawn again by 预览."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import BLACK, MAIN_TITLE, WHITE, check_colours, expect, expect_equal, panels_of  # noqa: E402

SCENARIO = "render"
PANELS = harness.PANELS
PANEL_RECTS = harness.PANEL_RECTS
EDIT_INTERIORS = harness.EDIT_INTERIORS
NEW_NAME = "张三丰"


def check_name_width(shot, names, least):
    """The names drawn on the given panels are at least 'least' pixels wide in ink."""
    for name in names:
        panel = shot.crop(PANEL_RECTS[name])
        below_caption = panel.crop((0, 22, panel.width, panel.height - 22))
        columns = [x for x in range(below_caption.width)
                   if any(below_caption.pixel(x, y) != WHITE for y in range(below_caption.height))]
        expect(columns and columns[-1] - columns[0] + 1 >= least,
               f"{name}: the name is {columns[-1] - columns[0] + 1 if columns else 0} pixels wide")
    return f"names at least {least} pixels wide"


def check_unchanged(before, after):
    changed = [name for name in PANELS if before[name] != after[name]]
    expect_equal(changed, [], "panels changed before 预览")
    return "all six panels pixel for pixel as before"


def is_negative(a, b):
    """True when b is the photographic negative of a, up to antialiasing (at most 1% of pixels off)."""
    off = sum(1 for i in range(0, len(a.data), 3) if abs(255 - a.data[i] - b.data[i]) > 64)
    return off <= len(a.data) // 3 // 100


def check_negatives(before, after):
    """The English name is unchanged, so panels 5 and 6 only swap colours; panels 1 to 4 show the new name."""
    for name in PANELS:
        expect(is_negative(before[name], after[name]) == (name in ("画板5", "画板6")),
               f"{name} is {'not ' if name in ('画板5', '画板6') else ''}the negative of before")
    return "画板5 and 画板6 swapped colours only; 画板1 to 画板4 show the new name"


def main(binary):
    results = harness.Results(SCENARIO)
    with harness.Session(binary, SCENARIO) as s:
        win = s.wait_window(MAIN_TITLE, ignore=EDIT_INTERIORS)
        first = s.capture(win)
        print(f"     first picture: {s.save(first, 'first_shown.png')}")
        results.check("drawn before first shown", lambda: check_colours(first, WHITE, BLACK))

        # Three characters take about 34 pixels of the edit box, two about 22.
        tries = s.type_into(win, harness.unit_rect("main", "编辑框1"), NEW_NAME, 30, ignore=EDIT_INTERIORS)
        print(f"     {NEW_NAME} typed in {tries} attempt(s)")
        x, y, w, h = harness.unit_rect("main", "选择框1")
        inverted_box = s.capture(win, (x, y, w, h))
        s.click(win, x + w // 2, y + h // 2)
        s.wait_until(lambda: s.capture(win, (x, y, w, h)) != inverted_box, timeout=5, what="反色 to lose its tick")
        s.wait_settled(win, ignore=EDIT_INTERIORS)
        typed = s.capture(win)
        s.save(typed, "typed_and_unticked.png")
        editor = harness.inset(harness.unit_rect("main", "编辑框1"), 2)
        results.check("the new name was typed", lambda: expect(typed.crop(editor) != first.crop(editor),
                                                                 "编辑框1 shows a new text"))
        results.check("typing and 反色 redraw nothing", lambda: check_unchanged(panels_of(first), panels_of(typed)))

        s.click(win, *harness.unit_centre("main", "按钮1"))
        s.wait_until(lambda: harness.changed_units(typed, s.capture(win), PANEL_RECTS) == PANELS, timeout=5,
                     what="预览 to redraw all six panels")
        s.wait_settled(win, ignore=EDIT_INTERIORS)
        after = s.capture(win)
        print(f"     after 预览: {s.save(after, 'after_preview.png')}")
        results.check("预览 draws black on white", lambda: check_colours(after, BLACK, WHITE))
        results.check("only the Chinese panels show a new name",
                      lambda: check_negatives(panels_of(first), panels_of(after)))
        # Three characters at 48 pixels are far wider than the two of the first name.
        results.check("the whole new name is drawn", lambda: check_name_width(after, PANELS[:4], 120))
        s.key(win, "Escape")
        results.check("Esc ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
