"""Saving the picture on a real X server: "保存图片" opens the Save As dialog, a name typed without an
extension is saved as NAME.bmp holding the six panels as the screen shows them, and a second save over
the same file asks before replacing it and then replaces it whole; a file with a second name is written
in place, so both names hold the new picture, and keeps its permission bits. A device node is refused
in the dialog and stays what it was, and the program goes on saving.

The same dialog as an unprivileged user: test_save_user.py; on a Chinese desktop: test_save_locale.py."""

import os
import shutil
import stat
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


def whole_and_new(path, old_bytes):
    data = open(path, "rb").read()
    return len(data) == 324054 and data != old_bytes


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


def dialogs(s, known=(), title=DIALOG_TITLE):
    return [w for w in s.find_windows(title) if w not in known]


def open_save_dialog(s, win, title=DIALOG_TITLE):
    s.click(win, *centre(SAVE_BUTTON))
    dialog = s.wait_until(lambda: (dialogs(s, title=title) or [None])[0], timeout=20, what="the Save As dialog")
    settle_blinking(s, dialog)
    return dialog


def type_path(s, dialog, path):
    """Replaces whatever the name box holds with the path, as typed keys."""
    s.key(dialog, "ctrl+a")
    s.type_text(dialog, path)


def refused(s, dialog, path, screenshot, title=DIALOG_TITLE):
    """Types the path and Enter: the dialog must answer with a warning of its own and stay open once the
    warning is closed. Returns a description of what was seen."""
    type_path(s, dialog, path)
    s.key(dialog, "Return")
    warning = s.wait_until(lambda: (dialogs(s, known=[dialog], title=title) or [None])[0], timeout=20,
                           what="the dialog's warning")
    settle_blinking(s, warning)
    s.save(s.capture(warning), screenshot)
    s.key(warning, "Return")
    s.wait_until(lambda: dialogs(s, title=title) == [dialog], what="the warning to close")
    time.sleep(0.3)
    expect_equal(dialogs(s, title=title), [dialog], "the dialog after the warning")
    return f"warned (see {screenshot}); the dialog stays open"


def node_kept(path, before):
    """The node at the path is the one that was made: same kind, device number and inode."""
    after = os.lstat(path)
    expect_equal((stat.S_IFMT(after.st_mode), after.st_rdev, after.st_ino),
                 (stat.S_IFMT(before.st_mode), before.st_rdev, before.st_ino), "the node")
    return "left as it was"


def cancel(s, dialog, title=DIALOG_TITLE):
    s.key(dialog, "Escape")
    s.wait_until(lambda: not dialogs(s, title=title), what="the dialog to close")
    return "closed"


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

            # Draw the panels anew in the other colours, then save over the same file, which has a
            # second name and permission bits of its own by now.
            s.click(win, *centre(INVERT_BOX))
            s.click(win, *centre(PREVIEW_BUTTON))
            s.wait_until(lambda: s.capture(win).crop(PANEL_RECTS[0]) != shot.crop(PANEL_RECTS[0]), what="new panels")
            s.wait_settled(win, ignore=EDIT_INTERIORS)
            second = s.capture(win)
            old_bytes = open(target, "rb").read()
            other_name = os.path.join(folder, "second name.bmp")
            os.link(target, other_name)
            os.chmod(target, 0o640)
            inode = os.stat(target).st_ino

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
            # Written in place, the file is empty for a moment before the new picture is in it.
            results.check("Yes replaces the file", lambda: s.wait_until(
                lambda: not dialogs(s) and whole_and_new(target, old_bytes), what="the replaced file") and "replaced")
            results.check("the replaced file holds the new panels", lambda: check_file(target, second))
            results.check("its second name holds them too", lambda: check_file(other_name, second))
            results.check("it is still one file of mode 0640", lambda: expect_equal(
                (os.stat(target).st_ino, os.stat(target).st_nlink, stat.S_IMODE(os.stat(target).st_mode)),
                (inode, 2, 0o640)))

            # A device node, such as /dev/null, is refused in the dialog and stays what it was.
            if os.geteuid() == 0:
                device = os.path.join(folder, "device.bmp")
                os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
                made = os.lstat(device)
                dialog = open_save_dialog(s, win)
                results.check("a device node is refused", lambda: refused(s, dialog, device, "refused_device.png"))
                results.check("the device node is kept", lambda: node_kept(device, made))
                results.check("the dialog is cancelled", lambda: cancel(s, dialog))

            # The program goes on: a save to a new name works.
            dialog = open_save_dialog(s, win)
            after = os.path.join(folder, "after")
            type_path(s, dialog, after)
            s.key(dialog, "Return")
            results.check("the next save works", lambda: s.wait_until(
                lambda: not dialogs(s) and os.path.exists(after + ".bmp") and os.path.getsize(after + ".bmp") == 324054,
                what=after + ".bmp") and after + ".bmp")

            s.key(win, "Escape")
            results.check("Esc ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
