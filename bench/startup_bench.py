"""Start-up benchmark: process start to the main window mapped (its panels are drawn before it is
shown), and peak resident memory, for the program and for the floor program, alternately on one
Xvfb display under openbox. Prints medians and ratios.

    python3 bench/startup_bench.py BUILD_DIR [ROUNDS]
"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402


def peak_rss_kib(pid):
    """VmHWM of the process, and the sum over it and every process below it."""
    def hwm(p):
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def children(p):
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                return [int(c) for c in f.read().split()]
        except OSError:
            return []

    total, stack = 0, [pid]
    while stack:
        p = stack.pop()
        total += hwm(p)
        stack.extend(children(p))
    return hwm(pid), total


def one_start(session, binary, title, settle):
    session.binary = binary
    start = time.monotonic()
    proc = session.launch()
    while not session.find_windows(title):
        if proc.poll() is not None:
            raise harness.HarnessError(f"{binary} ended at start")
        time.sleep(0.002)
    mapped = time.monotonic() - start
    time.sleep(settle)
    own, tree = peak_rss_kib(proc.pid)
    harness._kill_group(proc)
    return mapped, own, tree


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    program = os.path.join(build, "mojigongfang")
    floor = os.path.join(build, "bench", "floor_startup")
    results = {"program": [], "floor": []}
    with harness.Session(program, "bench_startup", start_program=False) as s:
        for _ in range(rounds):
            results["program"].append(one_start(s, program, harness.MAIN_TITLE, 3.0))
            results["floor"].append(one_start(s, floor, "start-up floor", 3.0))
    med = {k: [statistics.median(x[i] for x in v) for i in range(3)] for k, v in results.items()}
    p, f = med["program"], med["floor"]
    print(f"start-up to window mapped   program {p[0] * 1000:8.1f} ms   floor {f[0] * 1000:8.1f} ms   "
          f"ratio {p[0] / f[0]:5.2f}   (goal <= 1.20)")
    print(f"peak RSS, main process      program {p[1] / 1024:8.1f} MiB  floor {f[1] / 1024:8.1f} MiB  "
          f"ratio {p[1] / f[1]:5.2f}   (goal <= 1.10)")
    print(f"peak RSS, with helpers      program {p[2] / 1024:8.1f} MiB  floor {f[2] / 1024:8.1f} MiB  "
          f"ratio {p[2] / f[2]:5.2f}")


if __name__ == "__main__":
    main()
