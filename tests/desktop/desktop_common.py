"""What the desktop tests share: failing with a message, waiting for a condition, and a private
environment for the program under test (its XDG folders inside the test's work folder)."""

import os
import sys
import time

WAIT = 90  # seconds; only an upper bound for slow machines, never a measurement


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def wait_until(what, predicate, timeout=WAIT, pause=time.sleep):
    """The first truthy value of `predicate`, polled every 0.2 s; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        pause(0.2)
    fail(f"timed out waiting for {what}")


def private_environment(work):
    """The environment with everything the program and WebKit write kept inside `work`."""
    env = dict(os.environ)
    for name, sub in [("XDG_RUNTIME_DIR", "runtime"), ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config"),
                      ("XDG_DATA_HOME", "share")]:
        env[name] = os.path.join(work, sub)
        os.makedirs(env[name], mode=0o700)
    env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
    return env
