"""End-to-end harness: the real binary on its own Xvfb display under openbox, driven by xdotool.

A scenario is a small script that the CTest registration runs as
``python3 test_NAME.py /path/to/mojigongfang``::

    import harness

    def main(binary):
        results = harness.Results("my_scenario")
        with harness.Session(binary, "my_scenario") as s:
            win = s.wait_window(harness.MAIN_TITLE)
            results.check("title is exact", lambda: harness.expect_equal(s.window_name(win), harness.MAIN_TITLE))
            before = s.capture(win)                         # an Image of the client area
            s.click(win, *harness.unit_centre("main", "按钮1"))  # client coordinates, from the template
            s.wait_until(lambda: s.capture(win) != before)  # poll, never sleep long
            s.save(s.capture(win), "after_click.png")       # into the scenario's artefact folder
            s.key(win, "Escape")
            results.check("Esc ends with 0", lambda: harness.expect_equal(s.wait_exit(), 0))
        return results.finish()

    if __name__ == "__main__":
        harness.run(main)

The harness is made of one module per concern, and this package hands on their names:

- checks: Results, expect and expect_equal, wait_until, first_change (a check that something stays as
  it is), the run from the command line;
- images: Image, read from PPM and BMP and written as PNG, and rectangle helpers;
- x11: xprop and xwininfo parsed; window names, geometry, frame extents, the close button, size
  hints, window states, the active window and the stacking order (Session's WindowQueries);
- input: clicks, keys and typing, typing into an edit box until the text has arrived (Session's
  Input);
- session: Session, which starts Xvfb, openbox and the program, and OpenerStandIn;
- templates: every reading of the window templates of app/windows (titles, outer sizes, unit
  places and texts);
- program: what the scenarios know of this program (its window titles, panels, edit boxes, frame,
  download addresses);
- saving: the Save As dialog as a user drives it, and the check of a saved file.

To close a window as a user does, use ``s.click_close_button(win)`` (the window manager then sends
WM_DELETE_WINDOW); openbox's Alt+F4 binding driven by xdotool now and then loses the key press.

Session starts Xvfb (on a free display chosen by Xvfb itself; a screen of SCREEN_WIDTH x SCREEN_HEIGHT
unless ``screen=(width, height)`` asks for another), openbox and the binary with a clean HOME and XDG
folders in a temporary directory, and ends every process it started on leaving the ``with`` block,
also when a check raised. With ``unprivileged=True`` the program runs as a user of its own (nobody,
through setpriv, when the tests run as root, for whom permission bits stop nothing), whose HOME is the
session's; ``s.user`` holds its (uid, gid) and ``s.give(path)`` hands a path to it. Unit places and
window titles come from the window templates: ``unit_rect("main", "按钮1")`` gives a unit's rectangle in
client coordinates, ``window_title("about")`` a window's title. Artefacts go to
$MOJI_E2E_ARTIFACTS/<scenario> (CTest sets it), else to tests/e2e/artifacts/<scenario> beside the
binary.
"""

from .checks import HarnessError, Results, expect, expect_equal, first_change, run, wait_until
from .images import Image, centre, changed_units, decode_bmp, inset, parse_ppm
from .program import (ABOUT_BROWSER, ABOUT_TITLE, BLACK, BORDER, EDIT_INTERIORS, FONT_TITLE, MAIN_BROWSER,
                      MAIN_TITLE, PANEL_RECTS, PANELS, TITLE_BAR, WEB_ENGINE_HELPER, WHITE, addresses, centred,
                      check_colours, client_size, panels_of)
from .saving import (FILE_SIZE, SAVE_TITLE, cancel, check_file, composed_panels, dialogs, node_kept,
                     open_save_dialog, refused, save_through_dialog, type_path, wait_box)
from .session import (SCREEN_HEIGHT, SCREEN_WIDTH, OpenerStandIn, Session, artifacts_root, group_alive, kill_group,
                      tree)
from .templates import (edit_box_rects, edit_box_text, outer_size, unit_centre, unit_names, unit_rect, units,
                        window_title)
from .x11 import parse_atoms, parse_hex_bytes, parse_ints, parse_size_hints, parse_xwininfo

__all__ = [
    "HarnessError", "Results", "expect", "expect_equal", "first_change", "run", "wait_until", "Image",
    "centre", "changed_units", "decode_bmp", "inset", "parse_ppm", "ABOUT_BROWSER", "ABOUT_TITLE", "BLACK",
    "BORDER", "EDIT_INTERIORS", "FONT_TITLE", "MAIN_BROWSER", "MAIN_TITLE", "PANEL_RECTS", "PANELS",
    "TITLE_BAR", "WEB_ENGINE_HELPER", "WHITE", "addresses", "centred", "check_colours", "client_size",
    "panels_of", "FILE_SIZE", "SAVE_TITLE", "cancel", "check_file", "composed_panels", "dialogs", "node_kept",
    "open_save_dialog", "refused", "save_through_dialog", "type_path", "wait_box", "SCREEN_HEIGHT",
    "SCREEN_WIDTH", "OpenerStandIn", "Session", "artifacts_root", "group_alive", "kill_group", "tree",
    "edit_box_rects", "edit_box_text", "outer_size", "unit_centre", "unit_names", "unit_rect", "units",
    "window_title", "parse_atoms", "parse_hex_bytes", "parse_ints", "parse_size_hints", "parse_xwininfo",
]
