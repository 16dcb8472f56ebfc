"""Saving as an ordinary user with a HOME of its own (nobody, started through setpriv, when the tests
run as root): a bare name typed in the first Save As dialog is saved in the user's pictures folder and
holds the panels as the screen shows them; a FIFO is refused in the dialog and stays a FIFO; in a folder
the user may not write, the user's own file there is written in place, and a new name is refused in the
dialog. The program goes on after each refusal."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (EDIT_INTERIORS, FILE_SIZE, MAIN_TITLE, cancel, check_file, dialogs, expect,  # noqa: E402
                     expect_equal, node_kept, open_save_dialog, refused, type_path, wait_box)

SCENARIO = "save_user"


def entries(folder):
    return sorted(os.listdir(folder))


def main(binary):
    results = harness.Results(SCENARIO)
    locked = tempfile.mkdtemp(prefix="moji-locked-")
    try:
        with harness.Session(binary, SCENARIO, start_program=False, unprivileged=True) as s:
            results.check("the program runs as a user of its own", lambda: expect(
                s.user[0] != 0, f"uid {s.user[0]}, HOME {s.home}"))
            pictures = os.path.join(s.home, "Pictures")
            os.mkdir(pictures)
            s.give(pictures)
            # A folder of root's that the user may enter but not write, holding a file of the user's.
            os.chmod(locked, 0o755)
            own = os.path.join(locked, "own.bmp")
            with open(own, "wb") as f:
                f.write(b"the user's old picture")
            os.chmod(own, 0o644)
            s.give(own)
            inode = os.stat(own).st_ino
            fifo = os.path.join(s.home, "pipe.bmp")
            os.mkfifo(fifo, 0o644)
            s.give(fifo)
            made = os.lstat(fifo)

            s.launch()
            win = s.wait_window(MAIN_TITLE, ignore=EDIT_INTERIORS)
            shot = s.capture(win)

            # The first dialog opens in the user's pictures folder: a bare name lands there.
            dialog = open_save_dialog(s, win)
            s.save(s.capture(dialog), "dialog.png")
            s.type_text(dialog, "sig")
            s.key(dialog, "Return")
            saved = os.path.join(pictures, "sig.bmp")
            results.check("a bare name is saved in the pictures folder", lambda: s.wait_until(
                lambda: not dialogs(s) and os.path.exists(saved) and os.path.getsize(saved) == FILE_SIZE,
                what=saved) and saved)
            results.check("the file holds the panels", lambda: check_file(saved, shot))
            results.check("the file is the user's", lambda: expect_equal(
                (os.stat(saved).st_uid, os.stat(saved).st_gid), s.user))

            dialog = open_save_dialog(s, win)
            results.check("a FIFO is refused", lambda: refused(s, dialog, fifo, "refused_fifo.png"))
            results.check("the FIFO is kept", lambda: node_kept(fifo, made))
            results.check("the dialog is cancelled", lambda: cancel(s, dialog))

            # The user's own file in the folder that takes no new file: replaced after the prompt,
            # written in place.
            dialog = open_save_dialog(s, win)
            type_path(s, dialog, own)
            s.key(dialog, "Return")
            prompt = wait_box(s, dialog, "the overwrite prompt")
            s.key(prompt, "alt+y")
            results.check("the own file in a locked folder is written", lambda: s.wait_until(
                lambda: not dialogs(s) and os.path.getsize(own) == FILE_SIZE, what=own) and own)
            results.check("it holds the panels", lambda: check_file(own, shot))
            results.check("it is the same file, alone in its folder", lambda: expect_equal(
                (os.stat(own).st_ino, entries(locked)), (inode, ["own.bmp"])))

            dialog = open_save_dialog(s, win)
            fresh = os.path.join(locked, "new.bmp")
            results.check("a new name in the locked folder is refused",
                          lambda: refused(s, dialog, fresh, "refused_locked_folder.png"))
            results.check("the dialog is cancelled again", lambda: cancel(s, dialog))
            results.check("nothing new in the locked folder", lambda: expect_equal(entries(locked), ["own.bmp"]))

            s.key(win, "Escape")
            results.check("Esc ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    finally:
        shutil.rmtree(locked, ignore_errors=True)
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
