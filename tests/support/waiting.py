"""Waiting for a condition in the test scripts: polled at a short interval within a generous
bound, never a fixed sleep before a check."""

import time

WAIT_SECONDS = 15.0


def wait_for(condition, what, seconds=WAIT_SECONDS, interval=0.02, meanwhile=time.sleep):
    """Polls `condition` until it holds: True, or an empty list of differences. Between polls
    `meanwhile(interval)` runs (a sleep, or reading what a program sends). Fails with `what`
    (worded as the failure: "the program did not end") and the last differences when the
    condition has not held within `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result is True or (result is not False and not result):
            return
        if time.monotonic() > deadline:
            details = "" if result is False else "\n%s" % (
                "\n".join(result) if isinstance(result, list) else result)
            raise AssertionError("%s (waited %g s)%s" % (what, seconds, details))
        meanwhile(interval)


def hold_for(condition, what, seconds, interval=0.02, meanwhile=time.sleep):
    """Checks that `condition` holds at every poll for the whole of `seconds`: a deliberate
    window in which something must not happen. Fails naming `what` at the first poll it fails."""
    deadline = time.monotonic() + seconds
    while True:
        assert condition(), what
        if time.monotonic() > deadline:
            return
        meanwhile(interval)
