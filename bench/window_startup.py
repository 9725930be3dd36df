#!/usr/bin/env python3
"""Start-up to a visible window: the shipped efirator against mpv's idle window and qt6ct, a
plain Qt 6 widgets program, side by side under an Xvfb of our own.

For each program, in alternated runs after one warm-up start each, it measures from the launch
(just before the fork and exec) to:
  - mapped: the MapNotify of the program's top-level window (the one whose _NET_WM_PID is the
    process), seen as an event on the root window;
  - first drawn: the first drawing into the screen after the map;
  - painted: the moment the window first showed the picture it then keeps. Every drawing raises
    an X DAMAGE event; at each one the window's area is read back (XGetImage) and hashed, and
    once nothing has been drawn for a second the picture is settled. Painted is the arrival of
    the damage event after which every read-back gave the settled picture.
And at the painted moment, CPU time (user + system, /proc/PID/stat) of the process; once
settled, its peak memory (VmHWM). The watcher reads the screen only when something was drawn,
a few times per start, so it does not compete with the program for the CPU while it waits.
A read-back of a window takes 5 to 10 ms, which bounds how early painted can be stamped; CPU
time comes in 10 ms ticks.

Every program gets the same environment: the display, a fresh home, and a private PulseAudio
server with a null sink, so efirator's sound output starts as it would for a user. The settled
picture of each program is checked (efirator's must list every genre of стили.txt) and kept
with --shots. Prints medians and efirator's ratios to each peer.

usage: window_startup.py --binary build/app/efirator [--data data] [--runs N] [--shots DIR]
"""
import argparse
import ctypes
import ctypes.util
import hashlib
import os
import select
import shlex
import shutil
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "e2e"))

from bench_common import fail, machine, run_in_session  # noqa: E402
from harness import SCREEN, Image, TestFailure, read_netpbm, stop_process  # noqa: E402
from player_station_switch import alternated, cpu_seconds, peak_megabytes  # noqa: E402
from player_views import DARK, LIST_INSIDE  # noqa: E402
from sound_fixtures import start_pulse  # noqa: E402

MPV = ["mpv", "--force-window=yes", "--idle=yes", "--no-config"]
QT_PEER = ["qt6ct"]
START_TIMEOUT = 15        # seconds from a launch to a settled picture
SETTLED_AFTER = 1.0       # seconds without drawing after which the picture counts as settled
PAUSE = 0.3               # seconds between two starts, for the last one's exit to pass
TOOLS = {"Xvfb": "xvfb", "convert": "imagemagick", "pulseaudio": "pulseaudio",
         "pactl": "pulseaudio-utils", "mpv": "mpv", "qt6ct": "qt6ct"}

MAP_NOTIFY, CONFIGURE_NOTIFY = 19, 22
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_NON_EMPTY = 3
Z_PIXMAP = 2
XA_CARDINAL = 6
ALL_PLANES = ctypes.c_ulong(-1).value


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class _ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _MapEvent), ("xconfigure", _ConfigureEvent),
                ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def _load_x():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
    display, window, pointer = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p
    for name, result, arguments in [
            ("XOpenDisplay", display, [ctypes.c_char_p]),
            ("XCloseDisplay", ctypes.c_int, [display]),
            ("XDefaultRootWindow", window, [display]),
            ("XDisplayWidth", ctypes.c_int, [display, ctypes.c_int]),
            ("XDisplayHeight", ctypes.c_int, [display, ctypes.c_int]),
            ("XSelectInput", ctypes.c_int, [display, window, ctypes.c_long]),
            ("XConnectionNumber", ctypes.c_int, [display]),
            ("XPending", ctypes.c_int, [display]),
            ("XNextEvent", ctypes.c_int, [display, pointer]),
            ("XFlush", ctypes.c_int, [display]),
            ("XSync", ctypes.c_int, [display, ctypes.c_int]),
            ("XInternAtom", ctypes.c_ulong, [display, ctypes.c_char_p, ctypes.c_int]),
            ("XGetWindowProperty", ctypes.c_int, [display, window, ctypes.c_ulong, ctypes.c_long,
                                                  ctypes.c_long, ctypes.c_int, ctypes.c_ulong]
             + [pointer] * 5),
            ("XGetGeometry", ctypes.c_int, [display, window] + [pointer] * 7),
            ("XGetImage", pointer, [display, window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]),
            ("XFree", ctypes.c_int, [pointer]),
            ("XSetErrorHandler", pointer, [_ERROR_HANDLER])]:
        function = getattr(x, name)
        function.restype, function.argtypes = result, arguments
    for name, result, arguments in [
            ("XDamageQueryExtension", ctypes.c_int, [display, pointer, pointer]),
            ("XDamageCreate", ctypes.c_ulong, [display, window, ctypes.c_int]),
            ("XDamageSubtract", None, [display, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong])]:
        function = getattr(damage, name)
        function.restype, function.argtypes = result, arguments
    return x, damage


class Start:
    """What one start showed: times in seconds from the launch."""

    def __init__(self, mapped, first_drawn, painted, cpu, peak, reads, picture):
        self.mapped, self.first_drawn, self.painted = mapped, first_drawn, painted
        self.cpu, self.peak, self.reads, self.picture = cpu, peak, reads, picture
        self.watcher_cpu = 0.0   # seconds the watcher itself spent on the start


class ScreenWatch:
    """One X connection of our own that hears every top-level map and every drawing on the
    screen (a DAMAGE object on the root window, which covers its children)."""

    def __init__(self, display):
        self.x, self.damage_library = _load_x()
        self.errors = []
        # Xlib's own handler would end this process and leave the programs running.
        self.error_handler = _ERROR_HANDLER(lambda _display, _event: self.errors.append(1) or 0)
        self.x.XSetErrorHandler(self.error_handler)
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise TestFailure(f"cannot open display {display}")
        base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.damage_library.XDamageQueryExtension(self.display, ctypes.byref(base),
                                                         ctypes.byref(error_base)):
            raise TestFailure(f"the X server on {display} has no DAMAGE extension")
        self.damage_event = base.value  # XDamageNotify is the extension's first event
        self.root = self.x.XDefaultRootWindow(self.display)
        self.screen_size = (self.x.XDisplayWidth(self.display, 0),
                            self.x.XDisplayHeight(self.display, 0))
        self.pid_atom = self.x.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.x.XSelectInput(self.display, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        self.damage = self.damage_library.XDamageCreate(self.display, self.root,
                                                        DAMAGE_REPORT_NON_EMPTY)
        self.x.XSync(self.display, 0)
        self.descriptor = self.x.XConnectionNumber(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def window_pid(self, window):
        kind, size, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_void_p()
        count, after = ctypes.c_ulong(), ctypes.c_ulong()
        if self.x.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, XA_CARDINAL,
                                     ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                                     ctypes.byref(after), ctypes.byref(data)) != 0:
            return None
        try:
            return ctypes.c_long.from_address(data.value).value if count.value else None
        finally:
            if data.value:
                self.x.XFree(data)

    def area(self, window):
        """The window's box on the screen, cut to the screen (a read-back must lie inside it)."""
        parent = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        self.x.XGetGeometry(self.display, window, ctypes.byref(parent), ctypes.byref(x),
                            ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                            ctypes.byref(border), ctypes.byref(depth))
        return self.cut(x.value, y.value, width.value, height.value)

    def cut(self, x, y, width, height):
        left, top = max(0, x), max(0, y)
        right = min(self.screen_size[0], x + width)
        bottom = min(self.screen_size[1], y + height)
        return left, top, max(0, right - left), max(0, bottom - top)

    def read_back(self, area):
        """(width, height, bytes per line, pixels as 32-bit BGRX) of a box of the screen."""
        x, y, width, height = area
        image = self.x.XGetImage(self.display, self.root, x, y, width, height, ALL_PLANES,
                                 Z_PIXMAP)
        if not image:
            raise TestFailure(f"XGetImage of {area} failed")
        try:
            header = _XImage.from_address(image)
            if header.bits_per_pixel != 32:
                raise TestFailure(f"the screen has {header.bits_per_pixel} bits per pixel, not 32")
            pixels = ctypes.string_at(header.data, header.bytes_per_line * header.height)
            return header.width, header.height, header.bytes_per_line, pixels
        finally:
            self.x.XFree(_XImage.from_address(image).data)
            self.x.XFree(image)

    def reset(self):
        """Drops what earlier windows left (their events, their closing's drawing), so that the
        next drawing raises a fresh damage event."""
        self.events(0)
        self.damage_library.XDamageSubtract(self.display, self.damage, 0, 0)

    def events(self, timeout):
        """(the time they were read, the events) that have come within timeout."""
        if not self.x.XPending(self.display):
            select.select([self.descriptor], [], [], timeout)
        arrived = time.monotonic()
        found = []
        while self.x.XPending(self.display):
            event = _Event()
            self.x.XNextEvent(self.display, ctypes.byref(event))
            found.append(event)
        return arrived, found

    def watch(self, process, launched, name):
        """Follows one start from its launch to a settled picture."""
        window = area = mapped = None
        reads = []           # (arrival of the damage event, digest of the picture, CPU seconds)
        last = None
        while True:
            now = time.monotonic()
            if process.poll() is not None:
                raise TestFailure(f"{name} exited ({process.returncode}) before its window settled")
            if reads and now - reads[-1][0] >= SETTLED_AFTER:
                break
            if now - launched > START_TIMEOUT:
                raise TestFailure(f"{name} showed no settled window within {START_TIMEOUT} s "
                                  f"({'mapped' if mapped else 'not mapped'}, "
                                  f"{len(reads)} read-backs)")
            arrived, events = self.events(0.05)
            drawn = False
            for event in events:
                if (event.type == MAP_NOTIFY and window is None
                        and not event.xmap.override_redirect
                        and self.window_pid(event.xmap.window) == process.pid):
                    window, mapped = event.xmap.window, arrived
                    area = self.area(window)
                elif event.type == CONFIGURE_NOTIFY and event.xconfigure.window == window:
                    configured = event.xconfigure
                    area = self.cut(configured.x, configured.y, configured.width, configured.height)
                elif event.type == self.damage_event:
                    drawn = True
            if not drawn:
                continue
            # Cleared before the read-back, so a drawing during it raises a new event.
            self.damage_library.XDamageSubtract(self.display, self.damage, 0, 0)
            if window is None:
                continue
            last = self.read_back(area)
            reads.append((arrived, hashlib.blake2b(last[3], digest_size=16).digest(),
                          cpu_seconds(process.pid)))
        if self.errors:
            raise TestFailure(f"{len(self.errors)} X errors while watching {name}")
        settled = len(reads) - 1
        while settled > 0 and reads[settled - 1][1] == reads[-1][1]:
            settled -= 1
        painted, _, cpu = reads[settled]
        return Start(mapped - launched, reads[0][0] - launched, painted - launched, cpu,
                     peak_megabytes(process.pid), len(reads), last)


def save_picture(session, picture, png_path):
    """Writes a read-back as PNG and gives it as an Image (grey levels as the tests see them)."""
    width, height, stride, pixels = picture
    bgrx = b"".join(pixels[y * stride:y * stride + 4 * width] for y in range(height))
    rgb = bytearray(3 * width * height)
    rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
    ppm = png_path[:-4] + ".ppm"
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height) + bytes(rgb))
    session.x_command(["convert", ppm, png_path])
    _, _, grey = read_netpbm(session.x_command(["convert", ppm, "-colorspace", "gray",
                                                "-depth", "8", "pgm:-"]), b"P5", 1)
    os.remove(ppm)
    return Image(width, height, bytes(rgb), grey)


def check_picture(name, image, genres):
    if name == "efirator":
        rows = len(image.dark_bands(LIST_INSIDE, DARK))
        if rows != genres:
            raise TestFailure(f"efirator's settled window lists {rows} rows, not the {genres} "
                              f"genres of стили.txt")
    elif min(image.grey) == max(image.grey):
        raise TestFailure(f"{name}'s settled window is one flat colour")


def start_once(session, watch, args, name, label):
    if name == "efirator":
        argv, cwd = [args.binary], session.make_runtime_folder(args.data, name=f"runtime-{label}")
    else:
        argv, cwd = MPV if name == "mpv" else QT_PEER, session.path("home")
    watch.reset()
    watcher_cpu = time.process_time()
    launched = time.monotonic()
    process = session.spawn(argv, f"{name}-{label}", cwd=cwd, env=session.player_env)
    try:
        start = watch.watch(process, launched, name)
        start.watcher_cpu = time.process_time() - watcher_cpu
    finally:
        stop_process(process)
        session.processes.remove(process)
    time.sleep(PAUSE)
    image = save_picture(session, start.picture, session.path(f"{name}-{label}.png"))
    check_picture(name, image, args.genres)
    return start


def versions():
    found = []
    for package in ("libqt6widgets6", "libsdl2-2.0-0", "mpv", "qt6ct"):
        done = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                              capture_output=True, text=True)
        found.append(f"{package} {done.stdout.strip() or '?'}")
    return ", ".join(found)


def report(args, starts, names):
    median = statistics.median
    print(f"command: {shlex.join(['python3'] + sys.argv)}")
    print(f"machine: {machine()}; Xvfb {SCREEN}")
    print(f"packages: {versions()}")
    print(f"programs: efirator {args.binary} (in a folder with the shipped стили.txt and "
          f"icons); mpv: {' '.join(MPV)}; qt6ct: {' '.join(QT_PEER)}")
    print(f"{args.runs} alternated runs each after one warm-up start; a private PulseAudio null "
          f"sink reachable; painted = the settled picture, held {SETTLED_AFTER:g} s")
    print(f"{'':<10}{'mapped s':>10}{'first drawn s':>15}{'painted s':>11}"
          f"{'CPU s to painted':>18}{'peak MB':>9}")
    summary = {}
    for name in names:
        runs = starts[name]
        fields = ("mapped", "first_drawn", "painted", "cpu", "peak", "reads", "watcher_cpu")
        summary[name] = [median(getattr(s, field) for s in runs) for field in fields]
        mapped, first, painted, cpu, peak, _, _ = summary[name]
        print(f"{name:<10}{mapped:>10.3f}{first:>15.3f}{painted:>11.3f}{cpu:>18.3f}{peak:>9.1f}")
    print("the watcher per start (median): " + "; ".join(
        f"{name} {summary[name][5]:g} read-backs, {summary[name][6] * 1000:.0f} ms of its own CPU"
        for name in names))
    ours = summary["efirator"]
    for peer in names[1:]:
        theirs = summary[peer]
        print(f"efirator / {peer}: painted {ours[2] / theirs[2]:.2f} x, mapped "
              f"{ours[0] / theirs[0]:.2f} x, CPU to painted {ours[3] / theirs[3]:.2f} x, "
              f"peak memory {ours[4] / theirs[4]:.2f} x")


def body(session, args):
    session.start_display()
    pulse_server = start_pulse(session)
    session.prepare_player_env(pulse_server)
    watch = ScreenWatch(session.display)
    try:
        names = ["efirator", "mpv", "qt6ct"]
        for name in names:
            start_once(session, watch, args, name, "warm-up")
        starts = {name: [] for name in names}
        for run in range(args.runs):
            for name in alternated(run, names):
                start = start_once(session, watch, args, name, str(run + 1))
                starts[name].append(start)
                print(f"run {run + 1} {name}: mapped {start.mapped:.3f} s, painted "
                      f"{start.painted:.3f} s, CPU {start.cpu:.3f} s, peak {start.peak:.1f} MB",
                      flush=True)
        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
            for name in names:
                shutil.copyfile(session.path(f"{name}-{args.runs}.png"),
                                os.path.join(args.shots, f"{name}.png"))
        report(args, starts, names)
    finally:
        watch.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, help="the built efirator")
    parser.add_argument("--data", default=os.path.join(SOURCE_ROOT, "data"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--shots", help="a folder for each program's settled window, last run")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    if not os.access(args.binary, os.X_OK):
        fail(f"{args.binary} is not an executable: build the efirator target first")
    for tool, package in TOOLS.items():
        if not shutil.which(tool):
            fail(f"{tool} is not installed (apt-get install {package})")
    with open(os.path.join(args.data, "стили.txt"), "rb") as f:
        args.genres = len(f.read().splitlines())
    os.environ.pop("EFIRATOR_E2E_DISPLAY", None)  # an X server of our own, never a shared one
    run_in_session("bench-window", body, args)


if __name__ == "__main__":
    main()
