"""Without a reachable X display the program ends at once with exit code 1 and says why on stderr."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import expect, expect_equal  # noqa: E402


def absent_display():
    """A display number with neither a socket nor a lock file; Xvfb -displayfd counts up from 0."""
    for n in range(4000, 5000):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise harness.HarnessError("no free display number")


def run_without_display(binary, display):
    with tempfile.TemporaryDirectory(prefix="moji-e2e-") as home:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LC_ALL": "C.UTF-8",
               "QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": home}
        if display is not None:
            env["DISPLAY"] = display
        r = subprocess.run([binary], env=env, cwd=home, capture_output=True, timeout=60)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def check(binary, display, expected_line):
    code, out, err = run_without_display(binary, display)
    expect_equal(code, 1, "exit code")
    expect(expected_line in err.splitlines(), f"stderr lacks {expected_line!r}: {err!r}")
    expect_equal(out, "", "stdout")
    return expected_line


def main(binary):
    results = harness.Results("no_display")
    display = absent_display()
    results.check(f"DISPLAY={display} that does not exist",
                  lambda: check(binary, display, f'墨迹工坊: cannot open the display "{display}".'))
    results.check("DISPLAY not set", lambda: check(binary, None, "墨迹工坊: cannot open the display: DISPLAY is not set."))
    return results.finish()


if __name__ == "__main__":
    harness.run(main)
