"""Start-up benchmark, timed from outside the processes: the program and its two floors (plain Qt
programs of their own, bench/floor_startup.cpp, one with a web view and one without) are started in
turn on one Xvfb display under openbox, the order changing every round. For each start:

- exec -> panels visible: from just before the process is started until the X server shows its
  window with the six panels drawn (black, with white captions and names, on a painted window);
- exec -> page loaded: until the web-browser box shows the page, which is the browser's own
  failure page for every program alike, since every connection is made to fail;
- peak memory: the sum of the peak resident sizes (VmHWM) of every process of the started session
  (the web engine's helpers included), read once the page has loaded and settled.

The window is found and its pixels are read with python3-xlib, polling as fast as the X server
answers. Prints the minimum, median and maximum of each and the ratios of the medians.

    python3 bench/startup_bench.py BUILD_DIR [ROUNDS]
"""

import array
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

try:
    from Xlib import X, display as xdisplay
    from Xlib.error import XError
except ImportError:
    sys.exit("startup_bench.py needs python3-xlib (scripts/deps.sh bench installs it)")

PANELS = [harness.PANEL_RECTS[name] for name in harness.PANELS]
GAP = (196, 100)  # window background between two panels
BOX = (0, 542, 100, 617 - 542)  # the left end of the web-browser box, inside the client area
ENV = {
    # Every start shows the same page, whatever network the machine has: every connection fails,
    # since the proxy's port takes none.
    "QTWEBENGINE_CHROMIUM_FLAGS": "--proxy-server=127.0.0.1:9",
    # The web engine's sandbox cannot run for root; the program turns it off itself when it must.
    "QTWEBENGINE_DISABLE_SANDBOX": "1" if os.geteuid() == 0 else None,
}
WHITE = 0xFFFFFF


def pixels(win, x, y, w, h):
    """The pixels of a rectangle of the window as 0xRRGGBB values."""
    data = win.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
    values = array.array("I", data)
    if any(v >> 24 for v in values[:8]):
        values = array.array("I", (v & 0xFFFFFF for v in values))
    return values


def panels_drawn(win):
    for x, y, w, h in PANELS:
        p = pixels(win, x, y, w, h)
        if p.count(0) < 0.6 * len(p) or p.count(WHITE) < 20:
            return False
    return pixels(win, *GAP, 1, 1)[0] != 0


def page_shown(win):
    """The failure page: a white ground with the browser's dark icon at the top left."""
    p = pixels(win, *BOX)
    white = p.count(WHITE)
    return white >= 0.8 * len(p) and len(p) - white > 50


def session_processes(sid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[3]) == sid:
                    found.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return found


def peak_memory_kib(sid):
    total = 0
    for pid in session_processes(sid):
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def one_start(s, d, binary, title, has_page):
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    while d.pending_events():
        d.next_event()
    s.binary = binary
    start = time.monotonic()
    proc = s.launch()
    created, win, panels_at, page_at = [], None, None, None
    net_wm_name, utf8 = d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING")
    while time.monotonic() - start < 60:
        if proc.poll() is not None:
            raise harness.HarnessError(f"{binary} ended at start")
        while d.pending_events():
            event = d.next_event()
            if event.type == X.CreateNotify:
                created.append(event.window)
        for w in list(created) if win is None else []:
            try:
                if w.get_full_text_property(net_wm_name, utf8) == title \
                        and w.get_attributes().map_state == X.IsViewable:
                    win = w
            except XError:
                created.remove(w)  # a window destroyed before it was shown
        try:
            if win is not None and panels_at is None and panels_drawn(win):
                panels_at = time.monotonic() - start
            if panels_at is not None and has_page and page_at is None and page_shown(win):
                page_at = time.monotonic() - start
        except XError:
            created.remove(win)  # a window destroyed while it was read
            win = None
        if panels_at is not None and (page_at is not None or not has_page):
            break
        time.sleep(0.001)
    if panels_at is None or (has_page and page_at is None):
        raise harness.HarnessError(f"{binary}: no panels or page within 60 s")
    time.sleep(1.5)
    memory = peak_memory_kib(proc.pid)
    harness.kill_group(proc)
    root.change_attributes(event_mask=0)
    d.sync()
    return panels_at, page_at, memory


def line(name, values, unit, scale):
    v = [x * scale for x in values]
    return f"{name:<52} {min(v):9.1f} {statistics.median(v):9.1f} {max(v):9.1f} {unit}"


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    programs = [
        ("program", os.path.join(build, "mojigongfang"), harness.MAIN_TITLE, True),
        ("floor with a web view", os.path.join(build, "bench", "floor_startup_web"),
         "start-up floor with a web view", True),
        ("floor without a web view", os.path.join(build, "bench", "floor_startup"), "start-up floor", False),
    ]
    results = {name: [] for name, *_ in programs}
    with harness.Session(programs[0][1], "bench_startup", start_program=False, extra_env=ENV) as s:
        d = xdisplay.Display(s.display)
        for r in range(rounds):
            order = programs[r % 3:] + programs[:r % 3]
            for name, binary, title, has_page in order:
                results[name].append(one_start(s, d, binary, title, has_page))
    print(f"{'start-up, ' + str(rounds) + ' starts each':<52} {'min':>9} {'median':>9} {'max':>9}")
    for name, runs in results.items():
        print(line(f"{name}: exec -> panels visible", [x[0] for x in runs], "ms", 1000))
        if runs[0][1] is not None:
            print(line(f"{name}: exec -> page loaded", [x[1] for x in runs], "ms", 1000))
        print(line(f"{name}: peak memory, all processes", [x[2] for x in runs], "MiB", 1 / 1024))
    med = {name: [statistics.median(x[i] for x in runs) if runs[0][i] is not None else None for i in range(3)]
           for name, runs in results.items()}
    p, web, plain = med["program"], med["floor with a web view"], med["floor without a web view"]
    print(f"{'ratio: panels visible, floor with a web view':<52} {p[0] / web[0]:9.2f}   (goal <= 0.60)")
    print(f"{'ratio: panels visible, floor without a web view':<52} {p[0] / plain[0]:9.2f}   (toward 1)")
    print(f"{'ratio: page loaded, floor with a web view':<52} {p[1] / web[1]:9.2f}   (goal <= 1.10)")
    print(f"{'ratio: peak memory, floor with a web view':<52} {p[2] / web[2]:9.2f}   (goal <= 1.10)")


if __name__ == "__main__":
    main()
