#!/usr/bin/env python3
"""The demo of scripts/demo: a stand-in station directory on loopback whose every genre page
lists a few stations, each a real icecast2 stream of a tone of its own, and the shipped player run
against it until its window closes.

scripts/demo starts this inside a private network where the directory's host name resolves to
loopback. The player reaches the desktop's display and sound server through their file-system
sockets, which a network namespace does not hide; this checks that before it starts anything.
Everything started here ends, by PID, when the player ends or this process is told to stop.

    demo_stations.py --binary PLAYER --data FOLDER --base-url URL
"""
import argparse
import ctypes
import os
import re
import signal
import subprocess
import sys
import urllib.parse

from fixture_site import FixtureSite, genre_page, playlist
from harness import Session, TestFailure
from sound_fixtures import ICECAST_PORT, start_icecast

# (mount, tone in Hz) of each station. The tones are far apart, none a harmonic of another, and
# each fits a whole number of cycles into the tests' analysis window.
STATIONS = [("/demo-one", 330), ("/demo-two", 440), ("/demo-three", 555)]
PROBE_TIMEOUT = 10        # seconds for xdpyinfo or pactl to answer
PR_SET_PDEATHSIG = 1


def station_title(genre, number, tone):
    return f"{genre} demo {number}: {tone} Hz tone"


def playlist_path(mount):
    return f"/demo-playlists{mount}.pls"


def site_path(target):
    """The path under which the fixture site finds a request target: it takes the request line's
    second word, as UTF-8 with replacements. The player sends a genre unescaped, so a genre with
    a space reaches the site cut at the space."""
    return target.split(b" ")[0].decode(errors="replace")


def site_routes(genres, base_path, port):
    """A genre page for every genre, each listing all stations under titles of that genre, and
    one playlist per station."""
    routes = {}
    links = [f"http://127.0.0.1:{port}{playlist_path(mount)}" for mount, _ in STATIONS]
    for genre in genres:
        name = genre.decode("cp1251", errors="replace")
        entries = [(station_title(name, number, tone), link)
                   for number, ((_, tone), link) in enumerate(zip(STATIONS, links), 1)]
        routes[site_path(base_path.encode() + genre)] = ("text/html", genre_page(entries))
    for number, (mount, tone) in enumerate(STATIONS, 1):
        routes[playlist_path(mount)] = ("audio/x-scpls", playlist(
            f"http://127.0.0.1:{ICECAST_PORT}{mount}", f"demo {number}: {tone} Hz tone"))
    return routes


def probe(args):
    """(exit status, first line it said) of a desktop client run here, or None when it is not
    installed."""
    try:
        done = subprocess.run(args, capture_output=True, timeout=PROBE_TIMEOUT)
    except FileNotFoundError:
        return None
    except subprocess.TimeoutExpired:
        return 1, f"{args[0]} gave no answer within {PROBE_TIMEOUT} s"
    said = (done.stderr or done.stdout).decode(errors="replace").strip().splitlines()
    return done.returncode, said[0] if said else ""


def check_display():
    """A display the player can reach from inside the private network, or a TestFailure that says
    why not. X clients try the abstract socket first, which belongs to the desktop's network
    namespace, and then /tmp/.X11-unix/X<n>, which is a file and so reachable from here."""
    display = os.environ.get("DISPLAY", "")
    if not display:
        if os.environ.get("WAYLAND_DISPLAY"):
            return
        raise TestFailure("no DISPLAY is set: start the demo from a terminal on the desktop")
    found = re.fullmatch(r"(.*):(\d+)(\.\d+)?", display)
    if not found:
        raise TestFailure(f"DISPLAY={display} is not a display name")
    host, number = found.group(1), found.group(2)
    if host not in ("", "unix"):
        raise TestFailure(f"the display {display} is reached over TCP (ssh -X?), and the demo's "
                          "private network holds only its own loopback; run the demo on the "
                          "machine's own desktop")
    answer = probe(["xdpyinfo"])
    if answer is None or answer[0] == 0:
        return
    socket_path = f"/tmp/.X11-unix/X{number}"
    reason = answer[1] if os.path.exists(socket_path) else (
        f"there is no {socket_path}, so the X server listens on an abstract socket only, which "
        "stays outside the private network")
    raise TestFailure(f"the X display {display} does not answer from inside the demo's private "
                      f"network: {reason}")


def check_sound():
    """Warns when no PulseAudio or PipeWire server answers here; the player then tries ALSA."""
    answer = probe(["pactl", "info"])
    if answer is not None and answer[0] != 0:
        print(f"demo: no PulseAudio or PipeWire server answers from here ({answer[1]}); the player "
              "falls back to ALSA and may stay silent. The README says what to check.",
              file=sys.stderr)


def read_genres(runtime):
    with open(os.path.join(runtime, "стили.txt"), "rb") as f:
        return [line for line in f.read().splitlines() if line]


def run_demo(session, args):
    """The player's exit status, once its window has closed."""
    check_display()
    check_sound()
    base = urllib.parse.urlsplit(args.base_url)
    port = base.port or 80
    runtime = session.make_runtime_folder(args.data)
    site = FixtureSite(site_routes(read_genres(runtime), base.path, port),
                       session.path("requests"), ports=(port,))
    try:
        try:
            start_icecast(session, STATIONS)
        except TestFailure as failure:
            raise TestFailure(f"{failure}\n{session.log('icecast')}") from None
        player = session.spawn([args.binary], "player", cwd=runtime)
        print(f"demo: {len(STATIONS)} stations play on loopback. Double-click a genre, then a "
              "station: each plays a tone of its own.\n"
              "demo: close the player's window to end the demo.", flush=True)
        code = player.wait()
        if code != 0:
            print(f"demo: the player ended with status {code}:\n{session.log('player')}",
                  file=sys.stderr)
        return code
    finally:
        site.stop()


def end_with_parent():
    """Asks the kernel for SIGTERM when the process that started this one ends, so that a killed
    scripts/demo still leaves nothing behind."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def stop_on_signal(number, _frame):
    raise SystemExit(128 + number)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--base-url", required=True)
    args = parser.parse_args()
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, stop_on_signal)
    end_with_parent()
    session = Session("demo")
    code = 1
    try:
        code = run_demo(session, args)
    except TestFailure as failure:
        print(f"demo: {failure}", file=sys.stderr)
    except KeyboardInterrupt:
        code = 130
    finally:
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            signal.signal(number, signal.SIG_IGN)  # the clean-up runs to its end
        session.close()
    sys.exit(code)


if __name__ == "__main__":
    main()
