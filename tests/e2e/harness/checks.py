"""What a scenario is made of: named checks that pass or fail, the expectations inside them, waits
that poll instead of sleeping, and the run from the command line."""

import signal
import sys
import time
import traceback


class HarnessError(Exception):
    """A step of the harness itself failed (a process did not start, a wait timed out)."""


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    """Polls predicate until it returns a true value, which is returned; raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def first_change(probe, expected, seconds, interval=0.1):
    """Polls probe for the given time; returns the first value that differs from expected, or None
    when every value equalled it: a check that something stays as it is for a while."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value != expected:
            return value
        time.sleep(interval)
    return None


def expect_equal(actual, expected, what=""):
    if actual != expected:
        raise AssertionError(f"{what + ': ' if what else ''}expected {expected!r}, got {actual!r}")
    return f"{actual!r}"


def expect(condition, detail):
    if not condition:
        raise AssertionError(detail)
    return detail


class Results:
    """Named checks of one scenario; a check is a callable that raises AssertionError on failure."""

    def __init__(self, scenario):
        self.scenario = scenario
        self.passed = self.failed = 0

    def check(self, name, fn):
        try:
            detail = fn()
        except Exception as e:
            self.failed += 1
            kind = "" if isinstance(e, AssertionError) else type(e).__name__ + ": "
            print(f"FAIL {name}: {kind}{e}", flush=True)
            return False
        self.passed += 1
        print(f"ok   {name}{': ' + str(detail) if detail else ''}", flush=True)
        return True

    def fail(self, name, detail):
        self.failed += 1
        print(f"FAIL {name}: {detail}", flush=True)

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed", flush=True)
        return 0 if self.failed == 0 and self.passed > 0 else 1


def run(main):
    """Runs main(binary) from the command line; a harness failure counts as a failed run."""
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} /path/to/mojigongfang", file=sys.stderr)
        sys.exit(2)
    # CTest ends a scenario that runs too long with SIGTERM; turning it into SystemExit lets every
    # Session close its processes on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        code = main(sys.argv[1])
    except Exception:
        traceback.print_exc()
        print("0 passed, 1 failed (harness error)")
        code = 1
    sys.exit(code)
