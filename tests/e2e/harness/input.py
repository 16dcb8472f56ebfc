"""Input as a user gives it: real (XTEST) clicks and key presses through xdotool, into the active
window, and typed text, also text that the keyboard map lacks.

Input is a part of Session: its methods act on the session's display through Session.run."""

from .checks import HarnessError
from .images import inset


def ink_width(image):
    """The width in pixels of the dark ink in a picture (the text and cursor of an edit box)."""
    columns = [x for x in range(image.width) if any(sum(image.pixel(x, y)) < 3 * 128 for y in range(image.height))]
    return columns[-1] - columns[0] + 1 if columns else 0


class Input:
    """Clicks, keys and typing on the session's display."""

    def activate(self, win):
        self.run("xdotool", "windowactivate", "--sync", str(win))

    def click(self, win, x, y, button=1):
        """A real (XTEST) click at client coordinates of the window."""
        self._move_and_click(["--window", str(win)], x, y, button)

    def click_close_button(self, win):
        """Clicks the frame's close button; the window manager then asks the program to close the
        window with WM_DELETE_WINDOW. (Openbox's Alt+F4 binding, driven by xdotool, now and then
        loses the key press, so scenarios close windows this way.)"""
        x, y = self.close_button(win)
        self._move_and_click([], x, y, 1)

    def _move_and_click(self, where, x, y, button):
        # "mousemove --sync" waits for the pointer to move, which it never does when it is already
        # on the target: a step aside first makes the move a real one.
        self.run("xdotool", "mousemove", *where, str(x + 1), str(y))
        self.run("xdotool", "mousemove", *where, "--sync", str(x), str(y), "click", str(button))

    def key(self, win, *keys):
        """Real key presses (xdotool names: Tab, shift+Tab, Return, Escape, alt+F4) into the active window."""
        if win is not None:
            self.activate(win)
        self.run("xdotool", "key", "--clearmodifiers", "--delay", "30", *keys)

    def type_text(self, win, text):
        """Types Unicode text as key presses into the window's focused unit."""
        if win is not None:
            self.activate(win)
        # xdotool types a character that the keyboard map lacks on a spare key, which it maps back
        # within the delay after the release; a program whose event loop is busy for longer reads
        # the key after that and loses the character. Such characters get a longer delay.
        delay = "40" if text.isascii() else "300"
        self.run("xdotool", "type", "--clearmodifiers", "--delay", delay, "--", text, timeout=60)

    def type_into(self, win, rect, text, least_width, ignore=(), attempts=5):
        """Selects all in the edit box at rect and types text over it, until the box shows at least
        least_width pixels of text; returns the number of attempts. xdotool maps each character outside
        the keyboard map onto a spare key for one key press and then unmaps it; now and then the
        program reads that press after the unmapping and the character is lost, so a short result is
        typed again. The window settles outside the ignored rectangles after each attempt."""
        x, y, w, h = rect
        interior = inset(rect, 2)
        for attempt in range(attempts):
            self.click(win, x + w - 6 - attempt, y + h // 2)
            self.key(win, "ctrl+a")
            self.type_text(win, text)
            self.wait_settled(win, ignore=ignore)
            if ink_width(self.capture(win).crop(interior)) >= least_width:
                return attempt + 1
        raise HarnessError(f"{text!r} did not arrive whole in {attempts} attempts")
