"""What the desktop tests share: failing with a message, waiting for a condition, and a private
environment for the program under test (its XDG folders inside the test's work folder)."""

import atexit
import os
import shutil
import sys
import tempfile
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
    """The environment with everything the program and WebKit write kept inside `work`, but the
    runtime folder: the service's socket lives there, and a socket's path must stay under 108
    bytes, which a checkout in a deep folder would pass. It is a short folder under /tmp of its own."""
    env = dict(os.environ)
    for name, sub in [("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "share")]:
        env[name] = os.path.join(work, sub)
        os.makedirs(env[name], mode=0o700)
    env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="kt-run-", dir="/tmp")
    atexit.register(shutil.rmtree, env["XDG_RUNTIME_DIR"], True)
    env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
    return env
