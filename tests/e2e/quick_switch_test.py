#!/usr/bin/env python3
"""Quick station switches on a sound server whose closes are slow: a PulseAudio null sink with no
other client (nothing records it) takes one to two seconds to close a playback stream. Twenty
station double-clicks 0.25 s apart, alternating between two stations of a real icecast2, are all
handled, in their order, soon after the last: every playlist fetched, the window titled after
the last station, its stream the one left on the sound server. Then the close box ends the
player.

Under Wine the same runs, but proves less: Wine's sound driver closes an output without waiting
for the server, so there no close is slow to begin with."""
import os
import time

from fixture_site import FixtureSite, genre_page, playlist
from harness import TestFailure, check, run_test, wait_for_value, wait_until
from player_views import LOAD_TIMEOUT, close_and_expect_exit, double_click_row, load_rock_stations
from sound_fixtures import ICECAST_PORT, playback_streams, start_icecast, start_pulse

PLAYLIST_PORT = 8001
STATIONS = [("Tone Radio One", "/tone1.mp3", 440), ("Tone Radio Two", "/tone2.mp3", 880)]
DOUBLE_CLICKS = 20
CLICK_PERIOD = 0.25       # seconds from one double-click to the next
# After the last double-click: far more than the switches left take (a few tenths of a second
# each, icecast's answer), far less than a wait for each slow close.
HANDLED_WITHIN = 10
CLOSE_LIMIT = 5.0


def playlist_path(n):
    return f"/playlist{n}.pls"


def site_routes():
    links = [f"http://127.0.0.1:{PLAYLIST_PORT}{playlist_path(n)}" for n in range(len(STATIONS))]
    routes = {"/radio/Rock": ("text/html", genre_page(
        [(title, link) for (title, _, _), link in zip(STATIONS, links)]))}
    for n, (title, mount, _) in enumerate(STATIONS):
        routes[playlist_path(n)] = ("audio/x-scpls", playlist(
            f"http://127.0.0.1:{ICECAST_PORT}{mount}", title))
    return routes


def body(session, args):
    site = FixtureSite(site_routes(), session.path("requests"), ports=(80, PLAYLIST_PORT))
    try:
        session.start_display()
        start_icecast(session, [(mount, tone) for _, mount, tone in STATIONS])
        pulse_server = start_pulse(session)
        session.prepare_player_env(pulse_server)
        with open(os.path.join(args.data, "стили.txt"), "rb") as f:
            genres = f.read().splitlines()
        player = session.start_player(args.binary, session.make_runtime_folder(args.data))
        window = session.find_window(player)
        _, stations, rows = load_rock_stations(session, window, genres, len(STATIONS))

        start = time.monotonic()
        for n in range(DOUBLE_CLICKS):
            time.sleep(max(0.0, start + n * CLICK_PERIOD - time.monotonic()))
            double_click_row(session, window, stations, rows[n % len(STATIONS)])
        last_click = time.monotonic()
        expected = [playlist_path(n % len(STATIONS)) for n in range(DOUBLE_CLICKS)]
        fetched = []

        def all_fetched():
            fetched[:] = site.paths_requested(PLAYLIST_PORT)
            return len(fetched) >= DOUBLE_CLICKS

        try:
            wait_until("every playlist", all_fetched, HANDLED_WITHIN)
        except TestFailure:
            check(False, f"{len(fetched)} of {DOUBLE_CLICKS} playlists fetched "
                  f"{HANDLED_WITHIN} s after the last double-click")
        print(f"{DOUBLE_CLICKS} playlists fetched {time.monotonic() - last_click:.2f} s after "
              "the last double-click")
        check(fetched == expected, f"the playlists fetched were {fetched}, expected {expected}")
        last_title = STATIONS[(DOUBLE_CLICKS - 1) % len(STATIONS)][0]
        wait_for_value("the window title", lambda: session.title(window), last_title, LOAD_TIMEOUT)
        # The streams before it are closed in the background, which takes the server a while.
        wait_until("one stream of the player's on the sound server",
                   lambda: playback_streams(pulse_server) == 1, HANDLED_WITHIN)

        check(player.poll() is None, "the player ended while playing")
        close_and_expect_exit(session, window, player, CLOSE_LIMIT, "quick_switch")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("quick_switch", body, private_net=True)
