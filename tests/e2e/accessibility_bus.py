"""A desktop's accessibility stack of the test's own, as a session with a screen reader switched
on has it: a private D-Bus session bus; at-spi-bus-launcher on it, which owns org.a11y.Bus, starts
the accessibility bus and reports accessibility as enabled (the toolkit then connects, as it does
for a running screen reader); and the AT-SPI registry on that bus. The registry is started here
rather than by the bus's activation, so that every process the test starts has a PID the session
ends; the accessibility bus itself, which the launcher starts and ends, is checked to be gone.

Every wait is bounded. pyatspi is imported only once the buses stand, since it finds its bus from
the environment when it is first loaded.
"""
import os
import signal
import subprocess
import time

from harness import COMMAND_TIMEOUT, POLL_INTERVAL, STOP_GRACE, TestFailure, check, stop_process, wait_until

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
BUS_TIMEOUT = 10          # seconds for a bus, its launcher or the registry to answer
# The session bus starts no service of its own accord: the system's service files would start a
# launcher of their own for the first question to org.a11y.Bus.
SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>{address}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def bus_names(address):
    """The names on the bus at address."""
    done = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                          capture_output=True, timeout=COMMAND_TIMEOUT, stdin=subprocess.DEVNULL)
    return done.stdout.decode(errors="replace") if done.returncode == 0 else ""


def accessibility_bus_address(session_address):
    """The address org.a11y.Bus gives, or "" while it gives none."""
    done = subprocess.run(["dbus-send", f"--bus={session_address}", "--print-reply", "--dest=org.a11y.Bus",
                           "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                          capture_output=True, timeout=COMMAND_TIMEOUT, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        return ""
    text = done.stdout.decode(errors="replace")
    return text.split('string "', 1)[1].rsplit('"', 1)[0] if 'string "' in text else ""


def children_of(pid):
    """The PIDs of a process's children."""
    children = []
    try:
        for thread in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{thread}/children") as f:
                children += [int(child) for child in f.read().split()]
    except OSError:
        pass
    return children


def end_by_pid(pid, what):
    """Ends a process the test did not start itself but caused, and waits for it to go."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + STOP_GRACE
    while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
        time.sleep(POLL_INTERVAL)
    if os.path.exists(f"/proc/{pid}"):
        os.kill(pid, signal.SIGKILL)
        raise TestFailure(f"{what} (PID {pid}) outlived its launcher and SIGTERM")


class AccessibilityBus:
    """Started by start() and ended by stop(), each of its processes by its PID; they are the
    session's too, so that Session.close ends whatever a failed start left."""

    def __init__(self, session):
        self.session = session
        self.env = None           # what a client of the stack needs in its environment
        self.processes = []       # the session bus, the launcher, the registry
        self.launched_bus = None  # PID of the bus the launcher started

    def start(self):
        session = self.session
        check(os.path.exists(BUS_LAUNCHER) and os.path.exists(REGISTRY),
              "at-spi2-core is not installed (scripts/install-deps test)")
        runtime = session.path("a11y-runtime")
        os.makedirs(runtime, mode=0o700)
        session_address = "unix:path=" + session.path("session-bus")
        env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "AT_SPI_", "XDG_"))}
        env.update(DISPLAY=session.display, XDG_RUNTIME_DIR=runtime, HOME=runtime,
                   DBUS_SESSION_BUS_ADDRESS=session_address)
        config = session.path("session-bus.conf")
        with open(config, "w") as f:
            f.write(SESSION_BUS_CONFIG.format(address=session_address))
        self.processes.append(session.spawn(["dbus-daemon", "--nofork", "--nopidfile", f"--config-file={config}"],
                                            "session-bus", env=env))
        wait_until("the private session bus", lambda: "org.freedesktop.DBus" in bus_names(session_address),
                   BUS_TIMEOUT)
        launcher = session.spawn([BUS_LAUNCHER, "--launch-immediately", "--a11y=1"], "a11y-launcher", env=env)
        self.processes.append(launcher)
        wait_until("the launcher on the session bus", lambda: "org.a11y.Bus" in bus_names(session_address),
                   BUS_TIMEOUT)
        address = wait_until("the accessibility bus's address from org.a11y.Bus",
                             lambda: accessibility_bus_address(session_address), BUS_TIMEOUT)
        self.launched_bus = wait_until("the accessibility bus's process", lambda: children_of(launcher.pid),
                                       BUS_TIMEOUT)[0]
        env["AT_SPI_BUS_ADDRESS"] = address
        self.processes.append(session.spawn([REGISTRY], "a11y-registry", env=env))
        wait_until("the AT-SPI registry on the accessibility bus",
                   lambda: "org.a11y.atspi.Registry" in bus_names(address), BUS_TIMEOUT)
        self.env = env
        # The player is given the session bus only: it finds the accessibility bus as a desktop
        # application does.
        return {"DBUS_SESSION_BUS_ADDRESS": session_address}

    def stop(self):
        """The registry, then the launcher, which ends the accessibility bus it started, then
        the session bus; fails when the accessibility bus outlived its launcher."""
        session_bus = self.processes[:1]
        for process in reversed(self.processes[1:]):
            stop_process(process)
        if self.launched_bus is not None:
            end_by_pid(self.launched_bus, "the accessibility bus")
        for process in session_bus:
            stop_process(process)


def registered_applications(address):
    """How many applications the registry on the bus at address lists."""
    done = subprocess.run(["dbus-send", f"--bus={address}", "--print-reply", "--dest=org.a11y.atspi.Registry",
                           "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Properties.Get",
                           "string:org.a11y.atspi.Accessible", "string:ChildCount"],
                          capture_output=True, timeout=COMMAND_TIMEOUT, stdin=subprocess.DEVNULL)
    text = done.stdout.decode(errors="replace").split()
    return int(text[-1]) if done.returncode == 0 and text and text[-1].isdigit() else 0


def import_pyatspi(bus, timeout):
    """pyatspi, reading the test's own accessibility bus, once an application has registered
    there: it reads the registry's list of applications once and, without a listener for its
    changes, keeps it."""
    wait_until("an application on the accessibility bus",
               lambda: registered_applications(bus.env["AT_SPI_BUS_ADDRESS"]), timeout)
    os.environ.update({k: bus.env[k] for k in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")})
    import pyatspi  # noqa: E402  (it reads the environment as it loads)
    return pyatspi
