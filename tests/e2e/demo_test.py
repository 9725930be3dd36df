#!/usr/bin/env python3
"""scripts/demo as a newcomer runs it, on an Xvfb display and a PulseAudio null sink of the
test's own, both outside the demo's private network: a genre and a station double-clicked, the
station's tone heard on the sink, and nothing the demo started still running once the window has
closed and the demo has ended."""
import ctypes
import os

from demo_stations import STATIONS, station_title
from harness import SOURCE_ROOT, TestFailure, check, run_test, wait_for_value, wait_until
from player_views import (LOAD_TIMEOUT, close_and_expect_exit, double_click_row, station_bands,
                          wait_for_genre_rows, wait_for_station_rows)
from sound_fixtures import Recording, start_pulse, wait_for_tone

DEMO = os.path.join(SOURCE_ROOT, "scripts", "demo")
GENRE = b"Jazz"
PICKED = 1                # any station but the first shows that the row picked is the one heard
START_TIMEOUT = 30        # seconds to the window: icecast2 and its streams start first
SOUND_TIMEOUT = 15        # seconds from a double-click to a steady tone
CLOSE_LIMIT = 10.0        # seconds for the player to close and the demo to end what it started
ORPHAN_WAIT = 2           # seconds for a process the demo stops to be gone
PR_SET_CHILD_SUBREAPER = 36


def adopt_orphans():
    """Makes this process inherit every orphaned descendant, so that whatever the demo leaves
    behind shows up among its children."""
    libc = ctypes.CDLL(None, use_errno=True)
    check(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0,
          f"prctl(PR_SET_CHILD_SUBREAPER) failed: {os.strerror(ctypes.get_errno())}")


def living_children():
    """{PID: command name} of this process's children that have not ended."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        state, parent = stat[stat.rindex(")") + 2:].split()[:2]
        if int(parent) == os.getpid() and state != "Z":
            found[int(entry)] = name
    return found


def expect_nothing_left(before):
    """Fails, after ending them, if children beyond those in before are still alive."""
    left = {}

    def none_left():
        left.clear()
        left.update({pid: name for pid, name in living_children().items() if pid not in before})
        return not left

    try:
        wait_until("the demo's processes to end", none_left, ORPHAN_WAIT)
    except TestFailure:
        for pid in left:
            os.kill(pid, 9)
            os.waitpid(pid, 0)  # adopted, so ours to reap
        raise TestFailure("the demo left running: " + ", ".join(
            f"{name} ({pid})" for pid, name in sorted(left.items()))) from None


def body(session, args):
    adopt_orphans()
    session.start_display()
    pulse_server = start_pulse(session)
    recording = Recording(session, pulse_server)
    env = session.prepare_player_env(pulse_server)
    ours = living_children()
    demo = session.spawn([DEMO, "--binary", args.binary], "player", env=env)
    window = session.find_window(demo, timeout=START_TIMEOUT)

    with open(os.path.join(args.data, "стили.txt"), "rb") as f:
        genres = f.read().splitlines()
    genre_view, bands = wait_for_genre_rows(session, window, len(genres), "genres.png")
    double_click_row(session, window, genre_view, bands[genres.index(GENRE)])
    stations = wait_for_station_rows(session, window, len(STATIONS), "stations.png", genre_view)

    _, tone = STATIONS[PICKED]
    other = STATIONS[0][1]
    double_click_row(session, window, stations, station_bands(stations)[PICKED])
    level = wait_for_tone(recording, tone, other, SOUND_TIMEOUT, f"the {tone} Hz tone")
    title = station_title(GENRE.decode(), PICKED + 1, tone)
    wait_for_value("the window title", lambda: session.title(window), title, LOAD_TIMEOUT)
    print(f"{title}: heard at amplitude {level:.4f}")

    close_and_expect_exit(session, window, demo, CLOSE_LIMIT, "demo")
    expect_nothing_left(ours)


if __name__ == "__main__":
    run_test("demo", body)
