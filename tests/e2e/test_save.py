"""Saving the picture on a real X server: "保存图片" opens the Save As dialog, a name typed without an
extension is saved as NAME.bmp holding the six panels as the screen shows them, and a second save over
the same file asks before replacing it and then replaces it whole; a file with a second name is written
in place, so both names hold the new picture, and keeps its permission bits. A device node is refused
in the dialog and stays what it was, and the program goes on saving.

The same dialog as an unprivileged user: test_save_user.py; on a Chinese desktop: test_save_locale.py."""

import os
import shutil
import stat
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (FILE_SIZE, MAIN_TITLE, cancel, check_file, dialogs, expect_equal, node_kept,  # noqa: E402
                     open_save_dialog, refused, type_path, wait_box)

SCENARIO = "save"
PANEL1 = harness.PANEL_RECTS["画板1"]
EDIT_INTERIORS = harness.EDIT_INTERIORS
NAME = "signature"


def whole_and_new(path, old_bytes):
    data = open(path, "rb").read()
    return len(data) == FILE_SIZE and data != old_bytes


def main(binary):
    results = harness.Results(SCENARIO)
    folder = tempfile.mkdtemp(prefix="moji-save-")
    target = os.path.join(folder, NAME + ".bmp")
    try:
        with harness.Session(binary, SCENARIO) as s:
            win = s.wait_window(MAIN_TITLE, ignore=EDIT_INTERIORS)
            shot = s.capture(win)

            dialog = open_save_dialog(s, win)
            s.save(s.capture(dialog), "dialog.png")
            # The dialog is modal to the main window: a second click on "保存图片" does nothing.
            # (A point other than the first click's: xdotool waits for the pointer to move.)
            x, y = harness.unit_centre("main", "按钮2")
            s.click(win, x + 5, y + 2)
            time.sleep(0.3)
            results.check("one dialog, modal", lambda: expect_equal(dialogs(s), [dialog]))
            s.type_text(dialog, os.path.join(folder, NAME))
            s.save(s.capture(dialog), "dialog_typed.png")
            s.key(dialog, "Return")
            results.check("the dialog closes on Enter",
                          lambda: s.wait_until(lambda: not dialogs(s), what="the dialog to close") and "closed")
            results.check("the typed name gets .bmp", lambda: s.wait_until(
                lambda: os.path.exists(target) and os.path.getsize(target) == FILE_SIZE, what=target) and target)
            results.check("the file holds the panels", lambda: check_file(target, shot))
            results.check("nothing else is written", lambda: expect_equal(os.listdir(folder), [NAME + ".bmp"]))

            # Draw the panels anew in the other colours, then save over the same file, which has a
            # second name and permission bits of its own by now.
            s.click(win, *harness.unit_centre("main", "选择框1"))
            s.click(win, *harness.unit_centre("main", "按钮1"))
            s.wait_until(lambda: s.capture(win).crop(PANEL1) != shot.crop(PANEL1), what="new panels")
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
            prompt = wait_box(s, dialog, "the overwrite prompt")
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
                lambda: not dialogs(s) and os.path.exists(after + ".bmp")
                and os.path.getsize(after + ".bmp") == FILE_SIZE, what=after + ".bmp") and after + ".bmp")

            s.key(win, "Escape")
            results.check("Esc ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
