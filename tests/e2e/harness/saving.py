"""Saving as a user does, through the real Save As dialog: opening it with "保存图片", typing a path,
a path that the dialog refuses, a cancel; and the check that a saved file holds the six panels as the
screen shows them."""

import os
import stat
import time

from . import templates
from .checks import expect, expect_equal
from .images import Image, centre, decode_bmp
from .program import PANELS, PANEL_RECTS

SAVE_TITLE = "Save As"  # Qt's own title; the dialog unit stores none
SAVE_BUTTON = templates.unit_rect("main", "按钮2")
# A file of the six panels: two columns and three rows of 180 x 100 pixels, three bytes a pixel,
# and the 54 bytes of its headers.
FILE_SIZE = 324054


def dialogs(s, known=(), title=SAVE_TITLE):
    """The viewable windows with the dialog's title, but for those already known."""
    return [w for w in s.find_windows(title) if w not in known]


def open_save_dialog(s, win, title=SAVE_TITLE, scale=1):
    """Clicks "保存图片" in a window drawn at scale and waits for the Save As dialog and its pixels to
    settle; returns its id."""
    s.click(win, *(v * scale for v in centre(SAVE_BUTTON)))
    dialog = s.wait_until(lambda: (dialogs(s, title=title) or [None])[0], timeout=20, what="the Save As dialog")
    s.wait_settled(dialog, tolerance=40)
    return dialog


def wait_box(s, dialog, what, title=SAVE_TITLE):
    """Waits for the message box that the dialog opens above itself (a prompt or a warning, with the
    dialog's title) and for its pixels to settle; returns its id."""
    box = s.wait_until(lambda: (dialogs(s, known=[dialog], title=title) or [None])[0], timeout=20, what=what)
    s.wait_settled(box, tolerance=40)
    return box


def type_path(s, dialog, path):
    """Replaces whatever the name box holds with the path, as typed keys."""
    s.key(dialog, "ctrl+a")
    s.type_text(dialog, path)


def save_through_dialog(s, main, path):
    """Saves the panels to path by typing it into the Save As dialog, and waits for the whole file."""
    dialog = open_save_dialog(s, main)
    s.type_text(dialog, path)
    s.key(dialog, "Return")
    s.wait_until(lambda: not dialogs(s), timeout=10, what="the dialog to close")
    s.wait_until(lambda: os.path.exists(path) and os.path.getsize(path) == FILE_SIZE, timeout=10, what=path)


def refused(s, dialog, path, screenshot, title=SAVE_TITLE):
    """Types the path and Enter: the dialog must answer with a warning of its own and stay open once the
    warning is closed. Returns a description of what was seen."""
    type_path(s, dialog, path)
    s.key(dialog, "Return")
    warning = wait_box(s, dialog, "the dialog's warning", title=title)
    s.save(s.capture(warning), screenshot)
    s.key(warning, "Return")
    s.wait_until(lambda: dialogs(s, title=title) == [dialog], what="the warning to close")
    time.sleep(0.3)
    expect_equal(dialogs(s, title=title), [dialog], "the dialog after the warning")
    return f"warned (see {screenshot}); the dialog stays open"


def cancel(s, dialog, title=SAVE_TITLE):
    s.key(dialog, "Escape")
    s.wait_until(lambda: not dialogs(s, title=title), what="the dialog to close")
    return "closed"


def node_kept(path, before):
    """The node at the path is the one that was made: same kind, device number and inode."""
    after = os.lstat(path)
    expect_equal((stat.S_IFMT(after.st_mode), after.st_rdev, after.st_ino),
                 (stat.S_IFMT(before.st_mode), before.st_rdev, before.st_ino), "the node")
    return "left as it was"


def composed_panels(shot):
    """The six panels as the screen shows them, two side by side in three rows."""
    panels = [shot.crop(PANEL_RECTS[name]) for name in PANELS]
    w, h = panels[0].width, panels[0].height
    rows = []
    for row in range(3):
        for y in range(h):
            rows.append(b"".join(p.data[y * w * 3:(y + 1) * w * 3] for p in panels[2 * row:2 * row + 2]))
    return Image(2 * w, 3 * h, b"".join(rows))


def check_file(path, shot):
    """The file at path is a 24-bit bitmap of 360 x 300 pixels, every one as the screen showed it."""
    data = open(path, "rb").read()
    fields, picture = decode_bmp(data)
    expect_equal(len(data), FILE_SIZE, "file size")
    expect_equal((fields["type"], fields["size"], fields["offset"], fields["header"]), (b"BM", FILE_SIZE, 54, 40),
                 "file header")
    expect_equal((fields["width"], fields["height"], fields["planes"], fields["bits"], fields["compression"],
                  fields["image_size"]), (360, 300, 1, 24, 0, 324000), "information header")
    expected = composed_panels(shot)
    differing = picture.differing_pixels(expected)
    expect(differing == 0, f"{differing} pixels differ from the panels on the screen")
    return "360 x 300, every pixel as on the screen"
