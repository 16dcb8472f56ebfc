"""The Save As dialog on a Chinese desktop (LANG=zh_CN.UTF-8, no LC_ALL): Qt's own texts, the dialog's
title and its replace prompt among them, are those of Qt's Chinese translation, and the program's own
warning is Chinese as always. The buttons and labels are read in-process (tst_save_zh_CN); here they are
looked at in the screenshots."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import (EDIT_INTERIORS, MAIN_TITLE, cancel, dialogs, expect_equal, open_save_dialog,  # noqa: E402
                     refused, type_path, wait_box)

SCENARIO = "save_locale"
CHINESE = {"LC_ALL": None, "LC_MESSAGES": None, "LANGUAGE": None, "LANG": "zh_CN.UTF-8"}
TITLE = "另存为"  # Qt's Chinese translation of "Save As"


def main(binary):
    results = harness.Results(SCENARIO)
    folder = tempfile.mkdtemp(prefix="moji-locale-")
    existing = os.path.join(folder, "existing.bmp")
    with open(existing, "wb") as f:
        f.write(b"old")
    fifo = os.path.join(folder, "pipe.bmp")
    os.mkfifo(fifo)
    try:
        with harness.Session(binary, SCENARIO, extra_env=CHINESE) as s:
            win = s.wait_window(MAIN_TITLE, ignore=EDIT_INTERIORS)
            dialog = open_save_dialog(s, win, title=TITLE)
            s.save(s.capture(dialog), "dialog.png")
            s.save(s.capture_screen(), "screen_with_dialog.png")  # the frame shows the title
            results.check("the dialog's title is Chinese", lambda: expect_equal(s.window_name(dialog), TITLE))

            type_path(s, dialog, existing)
            s.key(dialog, "Return")
            prompt = wait_box(s, dialog, "the replace prompt", title=TITLE)
            s.save(s.capture(prompt), "prompt.png")
            results.check("the replace prompt has the dialog's Chinese title",
                          lambda: expect_equal(s.window_name(prompt), TITLE))
            # "否(&N)": No keeps the file and the dialog.
            s.key(prompt, "alt+n")
            results.check("No keeps the dialog open", lambda: s.wait_until(
                lambda: dialogs(s, title=TITLE) == [dialog], what="the prompt to close") and "open")
            results.check("the file is kept", lambda: expect_equal(open(existing, "rb").read(), b"old"))

            results.check("the program's own warning", lambda: refused(s, dialog, fifo, "refused_fifo.png", title=TITLE))
            results.check("the dialog is cancelled", lambda: cancel(s, dialog, title=TITLE))
            s.key(win, "Escape")
            results.check("Esc ends with 0", lambda: expect_equal(s.wait_exit(), 0))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
