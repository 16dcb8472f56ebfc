"""What the scenarios know of this program: its windows by the titles their templates give them,
the frame that the runtime assumes around them, the six panels and the edit boxes of the main
window, the web-browser boxes, the web engine's helper and the download addresses that the
program's source states."""

import os
import re

from . import templates
from .checks import expect, expect_equal
from .images import inset

MAIN_TITLE = templates.window_title("main")
ABOUT_TITLE = templates.window_title("about")
FONT_TITLE = templates.window_title("font")

# The runtime turns a template's outer size into a client size with a frame of its own: 3-pixel
# borders and a 22-pixel title bar.
BORDER, TITLE_BAR = 3, 22

PANELS = [f"画板{i}" for i in range(1, 7)]
PANEL_RECTS = {name: templates.unit_rect("main", name) for name in PANELS}
# The interiors of the edit boxes hold a blinking text cursor and, after Tab, a selection; their
# outer two pixels carry the focus frame and stay in every comparison.
EDIT_INTERIORS = [inset(r, 2) for r in templates.edit_box_rects("main")]
# The pages of the browser boxes load (or fail) on their own time.
MAIN_BROWSER = templates.unit_rect("main", "超文本浏览框1")
ABOUT_BROWSER = templates.unit_rect("about", "超文本浏览框1")

# The web engine's helper process, which the engine starts from the program's process.
WEB_ENGINE_HELPER = "/usr/lib/qt6/libexec/QtWebEngineProcess"

BLACK, WHITE = (0, 0, 0), (255, 255, 255)


def client_size(window):
    """The client (width, height) of a window: its outer size less the runtime's frame."""
    width, height = templates.outer_size(window)
    return width - 2 * BORDER, height - TITLE_BAR - 2 * BORDER


def centred(window, screen):
    """The frame's top-left of a window centred on a screen of the given (width, height)."""
    width, height = templates.outer_size(window)
    return (screen[0] - width) // 2, (screen[1] - height) // 2


def addresses():
    """The three download addresses as the program's source states them."""
    with open(os.path.join(templates.SOURCE_DIR, "app", "addresses.h"), encoding="utf-8") as f:
        return dict(re.findall(r'inline const Text (\w+) = "([^"]*)";', f.read()))


def panels_of(shot):
    """The six panels of a capture of the main window, by name."""
    return {name: shot.crop(rect) for name, rect in PANEL_RECTS.items()}


def _is_grey(p):
    return max(p) - min(p) <= 8


def _distance(p, q):
    return sum(abs(a - b) for a, b in zip(p, q))


def check_colours(shot, text, background):
    """Every panel is filled with background, holds text-coloured glyphs and only shades between the two."""
    for name, panel in panels_of(shot).items():
        w, h = panel.width, panel.height
        for corner in ((0, h - 1), (w - 1, h - 1), (w - 1, 0)):
            expect_equal(panel.pixel(*corner), background, f"{name} corner {corner}")
        expect(panel.count(lambda p: not _is_grey(p)) == 0, f"{name} holds coloured pixels")
        # The caption sits in the top left corner, the name about the middle.
        caption = panel.crop((0, 0, w // 2, 22))
        middle = panel.crop((0, 22, w, h - 22))
        # Glyph pixels are those nearer the text colour than the background: a caption antialiased
        # at 12 pixels (AR PL UMing, WenQuanYi Zen Hei) rarely reaches the text colour itself.
        near_text = lambda p: _distance(p, text) < _distance(p, background)  # noqa: E731
        expect(caption.count(near_text) > 10, f"{name} shows no caption")
        expect(middle.count(near_text) > 40, f"{name} shows no name")
        expect(panel.crop((0, 0, w, 5)).count(lambda p: p != background) == 0, f"{name} has ink above the caption")
    return f"six panels, {'white on black' if text == WHITE else 'black on white'}"
