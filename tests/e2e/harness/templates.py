"""The window templates of app/windows, as the scenarios read them: a window's title and outer
size, and its units' records, places and texts. Every reading of a template goes through this
module, so that a change to how the templates store their settings is made here alone."""

import json
import os

from .images import centre

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
TEMPLATE_DIR = os.path.join(SOURCE_DIR, "app", "windows")

# The settings read here, by the keys under which the templates store them.
WINDOW_TITLE = "title"
EDIT_BOX_TEXT = "content"


def load_template(window):
    """A window template of app/windows by file stem ('main', 'about', 'font')."""
    with open(os.path.join(TEMPLATE_DIR, window + ".json"), encoding="utf-8") as f:
        return json.load(f)


def window_title(window):
    """The title that the window's template gives it."""
    return load_template(window)["window"]["settings"][WINDOW_TITLE]


def outer_size(window):
    """The window's outer (width, height), its frame included, as its template stores it."""
    record = load_template(window)["window"]
    return record["width"], record["height"]


def units(window, kind=None):
    """The records of a window's units in stored order, optionally of one kind only."""
    return [u for u in load_template(window)["units"] if kind is None or u["kind"] == kind]


def unit_names(window, kind=None):
    """The names of a window's units in stored order, optionally of one kind only."""
    return [u["name"] for u in units(window, kind)]


def _unit(window, name):
    for unit in units(window):
        if unit["name"] == name:
            return unit
    raise KeyError(f"{window} has no unit {name}")


def unit_rect(window, name):
    """A unit's (left, top, width, height) in client coordinates, from its template."""
    unit = _unit(window, name)
    return (unit["left"], unit["top"], unit["width"], unit["height"])


def unit_centre(window, name):
    """The client point in the middle of a unit, where a click on it lands."""
    return centre(unit_rect(window, name))


def edit_box_text(window, name):
    """The content that an edit box's template gives it."""
    return _unit(window, name)["settings"][EDIT_BOX_TEXT]


def edit_box_rects(window):
    """The rectangles of a window's edit boxes, whose text cursor blinks while they have the focus."""
    return [unit_rect(window, name) for name in unit_names(window, "EditBox")]
