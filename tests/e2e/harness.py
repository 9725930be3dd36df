"""Drives the shipped player under Xvfb: one Session per test owns every process and folder the
test starts, and ends them all, by PID, however the test ends.

Every wait is bounded. A failed check raises TestFailure with a sentence saying what was wrong;
run_test prints it and gives exit status 1.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Эфиратор"
SHIPPED_FILES = ("стили.txt", "star.ico", "star_loud.ico")

# The display scale of the Windows build's test setup (the DPI its Wine prefix has): the window
# lays itself out in the sizes stated for 96 DPI times this, so the tests' positions follow it.
WINE_DPI = os.environ.get("EFIRATOR_WINE_DPI", "96")
if not WINE_DPI.isdigit():
    sys.exit(f"harness: EFIRATOR_WINE_DPI is {WINE_DPI!r}, not a number of dots per inch")
DISPLAY_SCALE = int(WINE_DPI) / 96


def scaled(*values):
    """Sizes and positions stated at 96 DPI, at the display's scale, rounded as Windows' MulDiv
    rounds them."""
    return tuple(int(value * DISPLAY_SCALE + 0.5) for value in values)


SCREEN = "{}x{}x24".format(*scaled(1024, 768))

COMMAND_TIMEOUT = 10      # seconds for one helper command (xdotool, xprop, import)
DISPLAY_TIMEOUT = 10      # seconds for Xvfb to announce its display
WINDOW_TIMEOUT = 15       # seconds from start to a mapped window (a sanitizer build starts slowly)
STOP_GRACE = 3            # seconds a process gets after SIGTERM before SIGKILL
POLL_INTERVAL = 0.1       # seconds between two looks while waiting for a state

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IN_PRIVATE_NET = os.path.join(SOURCE_ROOT, "tests", "support", "in-private-net")
WINE_SESSION = os.path.join(SOURCE_ROOT, "tests", "support", "wine-session")
UNDER_WINE = os.path.join(SOURCE_ROOT, "tests", "support", "under-wine")
WINE_SESSION_TIMEOUT = 200  # seconds for a prefix's server and first boot (wine-session bounds its own)
WINE_PREFIX = "wine-prefix"  # the folder of a session's own Wine prefix, in its temp folder
WINDOW_STATES = os.path.join(SOURCE_ROOT, "tests", "support", "window-states")
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-suppressions.txt")


class TestFailure(Exception):
    pass


class TestOverran(Exception):
    """The test's own time is up (EFIRATOR_TEST_TIMEOUT); not a TestFailure, so that no wait
    takes it for one of its own."""


# EFIRATOR_TEST_TIMEOUT, where given, is the time CTest allows the test; the test ends itself
# this much earlier, while it can still end every process it started (CTest kills it outright).
CLEANUP_MARGIN = 30


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_until(what, probe, timeout):
    """Calls probe until it returns something true and returns that; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(POLL_INTERVAL)


def wait_for_value(what, read, expected, timeout):
    """Waits until read() gives expected; the failure names the last value seen."""
    seen = []

    def probe():
        seen.append(read())
        return seen[-1] == expected

    try:
        wait_until(what, probe, timeout)
    except TestFailure:
        raise TestFailure(f"{what} is {seen[-1]!r}, expected {expected!r} "
                          f"(waited {timeout} s)") from None


class Image:
    """A screenshot: 8-bit RGB and its 8-bit grey levels, row by row. Boxes are
    (x0, y0, x1, y1) in client pixels with the ends excluded."""

    def __init__(self, width, height, rgb, grey, descender_gap=0):
        self.width, self.height, self.rgb, self.grey = width, height, rgb, grey
        # Light pixel rows that may stand inside one line of text: under Wine a descender can
        # stand apart from its line by one row of only light, smoothed pixels.
        self.descender_gap = descender_gap

    def grey_row(self, y, x0, x1):
        return self.grey[y * self.width + x0:y * self.width + x1]

    def check_inside(self, box):
        """A box beyond the window means the window is smaller than the tests expect at this
        display scale."""
        x0, y0, x1, y1 = box
        check(0 <= x0 <= x1 <= self.width and 0 <= y0 <= y1 <= self.height,
              f"the box {box} lies beyond the {self.width} x {self.height} window "
              f"(display scale {DISPLAY_SCALE:g})")

    def luminance(self, x, y):
        return self.grey[y * self.width + x]

    def differs_from(self, other, box):
        self.check_inside(box)
        other.check_inside(box)
        x0, y0, x1, y1 = box
        return any(self.rgb[3 * (y * self.width + x0):3 * (y * self.width + x1)]
                   != other.rgb[3 * (y * other.width + x0):3 * (y * other.width + x1)]
                   for y in range(y0, y1))

    def differing_box(self, other, box):
        """The smallest box within box that holds every pixel differing from other, or None."""
        self.check_inside(box)
        other.check_inside(box)
        x0, y0, x1, y1 = box
        found = None
        for y in range(y0, y1):
            for x in range(x0, x1):
                at, there = 3 * (y * self.width + x), 3 * (y * other.width + x)
                if self.rgb[at:at + 3] != other.rgb[there:there + 3]:
                    found = (x, y, x + 1, y + 1) if found is None else (
                        min(found[0], x), found[1], max(found[2], x + 1), y + 1)
        return found

    def dark_bands(self, box, threshold=110):
        """The runs of pixel rows in box that hold a dark pixel, as (top, bottom) pairs with bottom
        excluded: one band per line of text."""
        self.check_inside(box)
        x0, y0, x1, y1 = box
        bands, top = [], None
        for y in range(y0, y1):
            dark = min(self.grey_row(y, x0, x1)) < threshold
            if dark and top is None:
                top = y
            elif not dark and top is not None:
                bands.append((top, y))
                top = None
        if top is not None:
            bands.append((top, y1))
        merged = []
        for band in bands:
            if merged and band[0] - merged[-1][1] <= self.descender_gap:
                merged[-1] = (merged[-1][0], band[1])
            else:
                merged.append(band)
        return merged

    def shaded_pixels(self, box, threshold=215):
        """How many pixels in box are darker than the light faces of the window (white list
        ground, button-face grid lines)."""
        self.check_inside(box)
        x0, y0, x1, y1 = box
        below = bytes(1 if value < threshold else 0 for value in range(256))
        return sum(self.grey_row(y, x0, x1).translate(below).count(1) for y in range(y0, y1))


def read_netpbm(data, magic, channels):
    fields = data.split(maxsplit=4)
    check(fields[0] == magic and fields[3] == b"255", f"screenshot is not an 8-bit {magic} file")
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4][:channels * width * height]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_delete_window(display, window_id):
    """Sends WM_DELETE_WINDOW, which is what a window manager does when the user presses the
    close box. (xdotool's windowclose destroys the window instead, and wmctrl needs a manager.)"""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    check(connection, f"cannot open display {display}")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window_id
        event.xclient.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        check(xlib.XSendEvent(connection, window_id, 0, 0, ctypes.byref(event)),
              "XSendEvent of WM_DELETE_WINDOW failed")
        xlib.XFlush(connection)
    finally:
        xlib.XCloseDisplay(connection)


class Session:
    """The processes and the temporary folder of one test."""

    def __init__(self, name):
        self.temp = tempfile.mkdtemp(prefix=f"efirator-e2e-{name}-")
        self.processes = []
        self.display = None
        self.player_env = None
        self.wine_prefix = None   # set for the Windows build, which runs under Wine
        self.wine_started = False
        self.descender_gap = 0    # for the screenshots of the player started last

    def path(self, *parts):
        return os.path.join(self.temp, *parts)

    def spawn(self, args, log_name, output_path=None, **options):
        """Starts a process whose messages go to a log file in the temp folder, and its standard
        output too unless output_path names a file for it."""
        log = open(self.path(log_name + ".log"), "wb")
        output = open(output_path, "wb") if output_path else log
        try:
            process = subprocess.Popen(args, stdout=output, stderr=log,
                                       stdin=subprocess.DEVNULL, **options)
        finally:
            log.close()
            output.close()
        self.processes.append(process)
        return process

    def log(self, log_name):
        try:
            with open(self.path(log_name + ".log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def close(self, keep_temp=False):
        for process in reversed(self.processes):
            stop_process(process)
        if self.wine_started:
            subprocess.run([WINE_SESSION, "stop", self.wine_prefix], stdin=subprocess.DEVNULL,
                           timeout=COMMAND_TIMEOUT * 6)
        # A Wine prefix (the player's, or a package test's) is nearly a gigabyte, and of no use
        # for looking into a failure.
        shutil.rmtree(self.path(WINE_PREFIX), ignore_errors=True)
        if not keep_temp:
            shutil.rmtree(self.temp, ignore_errors=True)

    # The X server.

    def start_display(self, wine=None):
        """Starts Xvfb on a free display, or takes the one started outside the private network.
        For programs under Wine (wine, by default when the session has a Wine prefix) the display
        gets tests/support/window-states, which answers Wine in a window manager's stead."""
        self.display = os.environ.get("EFIRATOR_E2E_DISPLAY")
        if self.display:
            return self.display
        if wine is None:
            wine = self.wine_prefix is not None
        read_end, write_end = os.pipe()
        try:
            self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
                        "-nolisten", "tcp", "-noreset"], "xvfb", pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            # Read up to the newline: Xvfb writes it apart, and dies if nobody reads it.
            announced = b""
            deadline = time.monotonic() + DISPLAY_TIMEOUT
            while not announced.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [],
                                            max(0, deadline - time.monotonic()))
                piece = os.read(read_end, 64) if ready else b""
                check(piece, f"Xvfb announced no display within {DISPLAY_TIMEOUT} s:\n"
                      + self.log("xvfb"))
                announced += piece
            number = announced.decode().strip()
            check(number.isdigit(), "Xvfb gave no display number:\n" + self.log("xvfb"))
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + number
        if wine:
            self.spawn([WINDOW_STATES, self.display], "window-states")
        return self.display

    def x_command(self, args, input_bytes=None):
        """Runs an X client against our display and returns its standard output as bytes."""
        env = dict(os.environ, DISPLAY=self.display, LANG="C.UTF-8")
        try:
            done = subprocess.run(args, env=env, input=input_bytes, capture_output=True,
                                  timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"{args[0]} did not finish within {COMMAND_TIMEOUT} s: {args}")
        check(done.returncode == 0, f"{' '.join(map(str, args))} failed ({done.returncode}): "
              + done.stderr.decode(errors="replace"))
        return done.stdout

    # The player.

    def make_runtime_folder(self, data_dir, files=SHIPPED_FILES, name="runtime"):
        """A fresh working directory holding the given shipped data files."""
        runtime = self.path(name)
        os.makedirs(runtime)
        for name in files:
            shutil.copyfile(os.path.join(data_dir, name), os.path.join(runtime, name))
        return runtime

    def prepare_player_env(self, pulse_server=None):
        """The environment of a desktop session on our display. Without a sound server of the
        test's own, the player finds none and must stay silent."""
        check(self.display, "the display must be started before the player's environment")
        xdg_runtime = self.path("xdg-runtime")
        home = self.path("home")
        os.makedirs(xdg_runtime, mode=0o700, exist_ok=True)
        os.makedirs(home, exist_ok=True)
        client_conf = self.path("pulse-client.conf")
        with open(client_conf, "w") as f:
            f.write("autospawn = no\n")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "PULSE_", "SDL_", "WAYLAND_", "DBUS_", "XDG_"))
               and k not in ("XAUTHORITY", "SESSION_MANAGER", "DISPLAY")}
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=xdg_runtime,
                   HOME=home, LANG="C.UTF-8", PULSE_CLIENTCONFIG=client_conf,
                   PULSE_SERVER=pulse_server or "unix:" + self.path("no-sound-server"))
        # A sanitizer build checks for leaks at exit; those of system libraries are not ours.
        env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                     "suppressions=" + LSAN_SUPPRESSIONS]))
        self.player_env = env
        return env

    def start_player(self, binary, runtime, extra_env=None):
        """Starts the player in runtime, with extra_env added to the desktop session's
        environment."""
        if self.player_env is None:
            self.prepare_player_env()
        env = dict(self.player_env, **(extra_env or {}))
        # A Windows build (an .exe) runs under Wine once a prefix is given; a Linux one as it is.
        if self.wine_prefix is None or not binary.endswith(".exe"):
            self.descender_gap = 0
            return self.spawn([binary], "player", cwd=runtime, env=env)
        self.descender_gap = scaled(1)[0]
        # Wine's desktop takes the display of the prefix's first process, and its server must
        # be started in this network namespace, so the session starts here, with the display.
        if not self.wine_started:
            self.wine_started = True
            started = subprocess.run([WINE_SESSION, "start-own", self.wine_prefix], env=self.player_env,
                                     stdin=subprocess.DEVNULL, capture_output=True,
                                     timeout=WINE_SESSION_TIMEOUT)
            check(started.returncode == 0, "the Wine session did not start: "
                  + started.stderr.decode(errors="replace"))
        return self.spawn([UNDER_WINE, self.wine_prefix, binary], "player", cwd=runtime, env=env)

    def find_window(self, player, title=WINDOW_TITLE, timeout=WINDOW_TIMEOUT):
        """The id of the player's visible top-level window with that exact title."""
        pattern = "^" + re.escape(title) + "$"

        def probe():
            check(player.poll() is None,
                  f"the player exited ({player.returncode}) before its window appeared:\n"
                  + self.log("player"))
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                                  env=dict(os.environ, DISPLAY=self.display, LANG="C.UTF-8"),
                                  capture_output=True, timeout=COMMAND_TIMEOUT)
            ids = done.stdout.split()
            return int(ids[0]) if ids else None

        return wait_until(f'a window titled "{title}"', probe, timeout)

    def player_exit(self, player, timeout):
        """(exit code, seconds it took), or (None, timeout) if it is still running."""
        start = time.monotonic()
        try:
            code = player.wait(timeout)
        except subprocess.TimeoutExpired:
            return None, timeout
        return code, time.monotonic() - start

    # What the window shows and says about itself.

    def client_size(self, window_id):
        text = self.x_command(["xwininfo", "-id", str(window_id)]).decode()
        value = dict(re.findall(r"^\s*(Width|Height):\s*(\d+)", text, re.M))
        return int(value["Width"]), int(value["Height"])

    def property_text(self, window_id, name):
        return self.x_command(["xprop", "-id", str(window_id), name]).decode()

    def title(self, window_id):
        text = self.property_text(window_id, "_NET_WM_NAME")
        found = re.search(r'= "(.*)"$', text.strip(), re.S)
        check(found, "the window has no _NET_WM_NAME: " + text)
        return found.group(1)

    def size_hints(self, window_id):
        """{'minimum': (w, h), 'maximum': (w, h)} from WM_NORMAL_HINTS, where present."""
        text = self.property_text(window_id, "WM_NORMAL_HINTS")
        return {kind: (int(w), int(h)) for kind, w, h in
                re.findall(r"program specified (minimum|maximum) size: (\d+) by (\d+)", text)}

    def motif_hints(self, window_id):
        """(flags, functions, decorations) of _MOTIF_WM_HINTS, or None when it is not set."""
        text = self.property_text(window_id, "_MOTIF_WM_HINTS")
        numbers = re.findall(r"0x[0-9a-fA-F]+|\d+", text.split("=", 1)[-1]) if "=" in text else []
        if len(numbers) < 3:
            return None
        return tuple(int(n, 0) for n in numbers[:3])

    # Input.

    def click(self, window_id, x, y, count=1):
        """Left clicks at a client position, count of them in a row (2 is a double-click)."""
        self.x_command(["xdotool", "mousemove", "--window", str(window_id), str(x), str(y),
                        "click", "--repeat", str(count), "--delay", "60", "1"])

    def request_close(self, window_id):
        protocols = self.property_text(window_id, "WM_PROTOCOLS")
        check("WM_DELETE_WINDOW" in protocols,
              "the window does not take part in WM_DELETE_WINDOW: " + protocols.strip())
        send_delete_window(self.display, window_id)

    # Screenshots.

    def screenshot(self, window_id, png_path):
        self.x_command(["import", "-silent", "-window", str(window_id), png_path])
        width, height, rgb = read_netpbm(
            self.x_command(["convert", png_path, "-depth", "8", "ppm:-"]), b"P6", 3)
        _, _, grey = read_netpbm(
            self.x_command(["convert", png_path, "-colorspace", "gray", "-depth", "8", "pgm:-"]),
            b"P5", 1)
        return Image(width, height, rgb, grey, self.descender_gap)

    def screenshot_when(self, window_id, png_path, what, condition, timeout=5):
        """The first screenshot for which condition holds, twice in a row so that a half-painted
        window does not count."""
        last = []

        def probe():
            image = self.screenshot(window_id, png_path)
            good = condition(image)
            last.append(good)
            return image if good and len(last) > 1 and last[-2] else None

        return wait_until(what, probe, timeout)


def stop_process(process):
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(STOP_GRACE)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def save_for_docs(png_path, docs_name):
    """With EFIRATOR_UPDATE_SCREENSHOT=1 a test's screenshot becomes the docs/ picture."""
    if os.environ.get("EFIRATOR_UPDATE_SCREENSHOT") != "1":
        return
    target = os.path.join(SOURCE_ROOT, "docs", docs_name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(png_path, target)
    print(f"saved {target}")


def run_test(name, body, private_net=False):
    """Parses --binary and --data, runs body(session, args) and reports. Exit status 0 on
    success, 1 on a failed check; the temp folder is kept after a failure for inspection.

    A private_net test runs its body inside a private network where only loopback exists and
    the directory's host name resolves to 127.0.0.1. Its X server stays outside: Xvfb finds a
    free display through the abstract sockets of its network, so servers started in separate
    networks would all take the same one."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--wine", action="store_true",
                        help="run the Windows build under Wine, in a prefix of the test's own and "
                             "in the locale and at the DPI of EFIRATOR_WINE_LOCALE and _DPI")
    args = parser.parse_args()
    if DISPLAY_SCALE != 1 and not args.wine:
        print(f"FAIL {name}: EFIRATOR_WINE_DPI is {WINE_DPI}, which only the Windows build under "
              "Wine (--wine) is run at")
        sys.exit(1)
    if private_net and not os.environ.get("IN_PRIVATE_NET"):
        sys.exit(run_in_private_net(name, args.wine))
    session = Session(name)
    if args.wine:
        session.wine_prefix = session.path(WINE_PREFIX)
    failed = True
    try:
        arm_deadline()
        body(session, args)
        failed = False
    except (TestFailure, TestOverran) as failure:
        print(f"FAIL {name}: {failure}")
        player_log = session.log("player")
        if player_log:
            print("player output:\n" + player_log)
        print(f"kept {session.temp}")
    finally:
        signal.alarm(0)
        session.close(keep_temp=failed)
    if not failed:
        print(f"PASS {name}")
    sys.exit(1 if failed else 0)


def arm_deadline():
    """Raises TestOverran in the test's body once its own time is up."""
    allowed = os.environ.get("EFIRATOR_TEST_TIMEOUT")
    if not allowed:
        return
    if not allowed.isdigit() or int(allowed) <= CLEANUP_MARGIN:
        raise TestFailure(f"EFIRATOR_TEST_TIMEOUT is {allowed!r}, not a number of seconds above "
                          f"{CLEANUP_MARGIN}")
    seconds = int(allowed) - CLEANUP_MARGIN

    def overran(*_):
        raise TestOverran(f"the test did not end within {seconds} s ({allowed} s less "
                          f"{CLEANUP_MARGIN} s to end what it started)")

    signal.signal(signal.SIGALRM, overran)
    signal.alarm(seconds)


def run_in_private_net(name, wine):
    """Starts the X server here and this same test again inside the private network; its exit
    status."""
    session = Session(name + "-display")
    try:
        display = session.start_display(wine)
        inner = subprocess.run([IN_PRIVATE_NET, sys.executable, *sys.argv],
                               env=dict(os.environ, EFIRATOR_E2E_DISPLAY=display))
        return inner.returncode
    except TestFailure as failure:
        print(f"FAIL {name}: {failure}")
        return 1
    finally:
        session.close()
