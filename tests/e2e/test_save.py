"""Saving the picture on a real X server: "保存图片" opens the Save As dialog, a name typed without an
extension is saved as NAME.bmp holding the six panels as the screen shows them, and a second save over
the same file asks before replacing it and then replaces it whole."""

import os
import shutil
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import expect, expect_equal  # noqa: E402

SCENARIO = "save"
PANEL_RECTS = [harness.unit_rect("main", f"画板{i}") for i in range(1, 7)]
SAVE_BUTTON = harness.unit_rect("main", "按钮2")
PREVIEW_BUTTON = harness.unit_rect("main", "按钮1")
INVERT_BOX = harness.unit_rect("main", "选择框1")
EDIT_INTERIORS = [harness.inset(r, 2) for r in harness.edit_box_rects("main")]
DIALOG_TITLE = "Save As"  # Qt's own title; the dialog unit stores none
NAME = "signature"


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def decode_bmp(data):
    """The header fields and the picture (an Image, top row first) of a 24-bit bottom-up bitmap."""
    fields = dict(zip(
        ("type", "size", "res1", "res2", "offset", "header", "width", "height", "planes", "bits", "compression",
         "image_size", "xres", "yres", "used", "important"),
        struct.unpack_from("<2sIHHIIiiHHIIiiII", data)))
    w, h = fields["width"], fields["height"]
    stride = (24 * w + 31) // 32 * 4
    rows = []
    for y in range(h):
        start = fields["offset"] + (h - 1 - y) * stride
        row = data[start:start + 3 * w]
        rows.append(bytes(b for i in range(0, len(row), 3) for b in (row[i + 2], row[i + 1], row[i])))
    return fields, harness.Image(w, h, b"".join(rows))


def composed_panels(shot):
    """The six panels as the screen shows them, two side by side in three rows."""
    panels = [shot.crop(r) for r in PANEL_RECTS]
    w, h = panels[0].width, panels[0].height
    rows = []
    for row in range(3):
        for y in range(h):
            rows.append(b"".join(p.data[y * w * 3:(y + 1) * w * 3] for p in panels[2 * row:2 * row + 2]))
    return harness.Image(2 * w, 3 * h, b"".join(rows))


def check_file(path, shot):
    data = open(path, "rb").read()
    fields, picture = decode_bmp(data)
    expect_equal(len(data), 324054, "file size")
    expect_equal((fields["type"], fields["size"], fields["offset"], fields["header"]), (b"BM", 324054, 54, 40), "file header")
    expect_equal((fields["width"], fields["height"], fields["planes"], fields["bits"], fields["compression"],
                  fields["image_size"]), (360, 300, 1, 24, 0, 324000), "information header")
    expected = composed_panels(shot)
    differing = picture.differing_pixels(expected)
    expect(differing == 0, f"{differing} pixels differ from the panels on the screen")
    return "360 x 300, every pixel as on the screen"


def settle_blinking(s, win, quiet=0.6):
    """Waits until the window's pixels stop changing but for a blinking text cursor (a few pixels)."""
    state = {"last": None, "since": 0.0}

    def still():
        img = s.capture(win)
        now = time.monotonic()
        last = state["last"]
        if last is None or (img.width, img.height) != (last.width, last.height) or img.differing_pixels(last) > 40:
            state["last"], state["since"] = img, now
            return False
        return now - state["since"] >= quiet
    s.wait_until(still, timeout=15, what="the dialog to settle")


def dialogs(s, known=()):
    return [w for w in s.find_windows(DIALOG_TITLE) if w not in known]


def open_save_dialog(s, win):
    s.click(win, *centre(SAVE_BUTTON))
    dialog = s.wait_until(lambda: (dialogs(s) or [None])[0], timeout=20, what="the Save As dialog")
    settle_blinking(s, dialog)
    return dialog


def main(binary):
    results = harness.Results(SCENARIO)
    folder = tempfile.mkdtemp(prefix="moji-save-")
    target = os.path.join(folder, NAME + ".bmp")
    try:
        with harness.Session(binary, SCENARIO) as s:
            win = s.wait_window(harness.MAIN_TITLE, ignore=EDIT_INTERIORS)
            shot = s.capture(win)

            dialog = open_save_dialog(s, win)
            s.save(s.capture(dialog), "dialog.png")
            # The dialog is modal to the main window: a second click on "保存图片" does nothing.
            # (A point other than the first click's: xdotool waits for the pointer to move.)
            x, y = centre(SAVE_BUTTON)
            s.click(win, x + 5, y + 2)
            time.sleep(0.3)
            results.check("one dialog, modal", lambda: expect_equal(dialogs(s), [dialog]))
            s.type_text(dialog, os.path.join(folder, NAME))
            s.save(s.capture(dialog), "dialog_typed.png")
            s.key(dialog, "Return")
            results.check("the dialog closes on Enter",
                          lambda: s.wait_until(lambda: not dialogs(s), what="the dialog to close") and "closed")
            results.check("the typed name gets .bmp", lambda: s.wait_until(
                lambda: os.path.exists(target) and os.path.getsize(target) == 324054, what=target) and target)
            results.check("the file holds the panels", lambda: check_file(target, shot))
            results.check("nothing else is written", lambda: expect_equal(os.listdir(folder), [NAME + ".bmp"]))

            # Draw the panels anew in the other colours, then save over the same file.
            s.click(win, *centre(INVERT_BOX))
            s.click(win, *centre(PREVIEW_BUTTON))
            s.wait_until(lambda: s.capture(win).crop(PANEL_RECTS[0]) != shot.crop(PANEL_RECTS[0]), what="new panels")
            s.wait_settled(win, ignore=EDIT_INTERIORS)
            second = s.capture(win)
            old_bytes = open(target, "rb").read()

            dialog = open_save_dialog(s, win)
            s.save(s.capture(dialog), "dialog_again.png")
            # The path chosen last is offered again; Enter takes it and Qt asks before replacing.
            s.key(dialog, "Return")
            prompt = s.wait_until(lambda: (dialogs(s, known=[dialog]) or [None])[0], timeout=20,
                                  what="the overwrite prompt")
            settle_blinking(s, prompt)
            s.save(s.capture(prompt), "prompt.png")
            results.check("the file is untouched while the prompt is open",
                          lambda: expect_equal(open(target, "rb").read() == old_bytes, True))
            s.key(prompt, "alt+y")
            results.check("Yes replaces the file", lambda: s.wait_until(
                lambda: not dialogs(s) and open(target, "rb").read() != old_bytes, what="the replaced file") and "replaced")
            results.check("the replaced file holds the new panels", lambda: check_file(target, second))

            s.key(win, "Escape")
            results.check("Esc ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
