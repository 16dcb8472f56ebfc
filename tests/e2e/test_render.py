"""The six signature panels on a real X server: drawn before the window first appears, left alone
by typing and by 反色, drawn again by 预览."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import expect, expect_equal  # noqa: E402

SCENARIO = "render"
PANELS = [f"画板{i}" for i in range(1, 7)]
PANEL_RECTS = {name: harness.unit_rect("main", name) for name in PANELS}
EDIT_INTERIORS = [harness.inset(r, 2) for r in harness.edit_box_rects("main")]
NEW_NAME = "张三丰"
BLACK, WHITE = (0, 0, 0), (255, 255, 255)


def is_grey(p):
    return max(p) - min(p) <= 8


def distance(p, q):
    return sum(abs(a - b) for a, b in zip(p, q))


def check_colours(shot, text, background):
    """Every panel is filled with background, holds text-coloured glyphs and only shades between the two."""
    for name, rect in PANEL_RECTS.items():
        panel = shot.crop(rect)
        w, h = panel.width, panel.height
        for corner in ((0, h - 1), (w - 1, h - 1), (w - 1, 0)):
            expect_equal(panel.pixel(*corner), background, f"{name} corner {corner}")
        expect(panel.count(lambda p: not is_grey(p)) == 0, f"{name} holds coloured pixels")
        # The caption sits in the top left corner, the name about the middle.
        caption = panel.crop((0, 0, w // 2, 22))
        middle = panel.crop((0, 22, w, h - 22))
        # Glyph pixels are those nearer the text colour than the background: a caption antialiased
        # at 12 pixels (AR PL UMing, WenQuanYi Zen Hei) rarely reaches the text colour itself.
        near_text = lambda p: distance(p, text) < distance(p, background)  # noqa: E731
        expect(caption.count(near_text) > 10, f"{name} shows no caption")
        expect(middle.count(near_text) > 40, f"{name} shows no name")
        expect(panel.crop((0, 0, w, 5)).count(lambda p: p != background) == 0, f"{name} has ink above the caption")
    return f"six panels, {'white on black' if text == WHITE else 'black on white'}"


def text_width(shot, rect):
    """The width in pixels of the dark ink inside rect, the text cursor included."""
    box = shot.crop(rect)
    columns = [x for x in range(box.width) if any(sum(box.pixel(x, y)) < 3 * 128 for y in range(box.height))]
    return columns[-1] - columns[0] + 1 if columns else 0


def type_name(s, win, rect, text, least_width, attempts=5, ignore=EDIT_INTERIORS):
    """Selects all in the edit box at rect and types text over it, until the box shows at least least_width
    pixels of text. xdotool maps each character outside the keyboard map onto a spare key for one key
    press and then unmaps it; now and then the program reads that press after the unmapping and the
    character is lost, so a short result is typed again. The window settles but for the rectangles in
    ignore, the edit boxes' interiors where text cursors blink."""
    x, y, w, h = rect
    interior = harness.inset(rect, 2)
    for attempt in range(attempts):
        s.click(win, x + w - 6 - attempt, y + h // 2)
        s.key(win, "ctrl+a")
        s.type_text(win, text)
        s.wait_settled(win, ignore=ignore)
        if text_width(s.capture(win), interior) >= least_width:
            return attempt + 1
    raise harness.HarnessError(f"{text!r} did not arrive whole in {attempts} attempts")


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


def panels_of(shot):
    return {name: shot.crop(rect) for name, rect in PANEL_RECTS.items()}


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
        win = s.wait_window(harness.MAIN_TITLE, ignore=EDIT_INTERIORS)
        first = s.capture(win)
        print(f"     first picture: {s.save(first, 'first_shown.png')}")
        results.check("drawn before first shown", lambda: check_colours(first, WHITE, BLACK))

        # Three characters take about 34 pixels of the edit box, two about 22.
        tries = type_name(s, win, harness.unit_rect("main", "编辑框1"), NEW_NAME, 30)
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

        x, y, w, h = harness.unit_rect("main", "按钮1")
        s.click(win, x + w // 2, y + h // 2)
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
