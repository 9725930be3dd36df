#!/usr/bin/env python3
"""Playing stations with the shipped player, in a private network with a loopback directory
site, a real icecast2 server streaming sine tones and a PulseAudio null sink of the test's own:
the tone is heard, the title becomes the station's (Latin, then Cyrillic), the slider at 100
doubles the level, a second station replaces the first, the player holds one stream on the sound
server while it plays and none before, and the close box ends the player while it plays."""
import os

from fixture_site import FixtureSite, genre_page, playlist
from harness import check, run_test, wait_for_value, wait_until
from player_views import (LOAD_TIMEOUT, SLIDER, close_and_expect_exit, double_click_row,
                          load_rock_stations)
from sound_fixtures import (ICECAST_PORT, Recording, playback_streams, start_icecast,
                            start_pulse, wait_for_tone)

PLAYLIST_PORT = 8001
FIRST = ("Tone Radio One", "/tone1.mp3", 440)
SECOND = ("Радио Тон Два", "/tone2.mp3", 880)  # a Cyrillic title, in the page's Windows-1251
SOUND_TIMEOUT = 15        # seconds from a double-click to a steady tone
CLOSE_LIMIT = 2.0
IDLE_STREAM_TIMEOUT = 5   # seconds for the start-up's output stream to leave the sound server


def site_routes():
    stations = [FIRST, SECOND]
    links = [f"http://127.0.0.1:{PLAYLIST_PORT}/playlist{n}.pls" for n in (1, 2)]
    routes = {"/radio/Rock": ("text/html", genre_page(
        [(title, link) for (title, _, _), link in zip(stations, links)], "cp1251"))}
    for n, (title, mount, _) in enumerate(stations, 1):
        routes[f"/playlist{n}.pls"] = ("audio/x-scpls", playlist(
            f"http://127.0.0.1:{ICECAST_PORT}{mount}", title))
    return routes


def set_slider_to_full(session, window):
    """A click on the channel gives the slider the focus (and moves it a page); End then takes
    it to 100. Both raise slider events."""
    x0, y0, x1, y1 = SLIDER
    session.click(window, x1 - 4, (y0 + y1) // 2)
    session.x_command(["xdotool", "key", "End"])


def body(session, args):
    site = FixtureSite(site_routes(), session.path("requests"), ports=(80, PLAYLIST_PORT))
    try:
        session.start_display()
        start_icecast(session, [(mount, tone) for _, mount, tone in (FIRST, SECOND)])
        pulse_server = start_pulse(session)
        recording = Recording(session, pulse_server)
        session.prepare_player_env(pulse_server)
        with open(os.path.join(args.data, "стили.txt"), "rb") as f:
            genres = f.read().splitlines()
        player = session.start_player(args.binary, session.make_runtime_folder(args.data))
        window = session.find_window(player)
        _, stations, rows = load_rock_stations(session, window, genres, 2)
        # A stream held open while nothing plays fills the server's buffer with silence that
        # would then play ahead of the first station. The one that found the output at start
        # is closed in the background, which takes the server up to a couple of seconds.
        wait_until("no stream of the player's on the sound server before any station plays",
                   lambda: playback_streams(pulse_server) == 0, IDLE_STREAM_TIMEOUT)

        # The first station, at the start volume 0.5.
        title, _, tone = FIRST
        double_click_row(session, window, stations, rows[0])
        half = wait_for_tone(recording, tone, SECOND[2], SOUND_TIMEOUT, f"the {tone} Hz tone")
        wait_for_value("the window title", lambda: session.title(window), title, LOAD_TIMEOUT)
        print(f"{title}: {tone} Hz at amplitude {half:.4f}")

        set_slider_to_full(session, window)
        full = wait_for_tone(recording, tone, SECOND[2], SOUND_TIMEOUT,
                             "the tone at twice the level", expected=2 * half)
        print(f"slider at 100: amplitude {full:.4f}")

        # The second station replaces the first, at the volume now set.
        title, _, tone = SECOND
        double_click_row(session, window, stations, rows[1])
        wait_for_tone(recording, tone, FIRST[2], SOUND_TIMEOUT,
                      f"the {tone} Hz tone alone", expected=full)
        wait_for_value("the window title", lambda: session.title(window), title, LOAD_TIMEOUT)
        print(f"{title}: {tone} Hz replaced {FIRST[2]} Hz")
        check(playback_streams(pulse_server) == 1,
              f"{playback_streams(pulse_server)} streams on the sound server while one station plays")

        check(player.poll() is None, "the player ended while playing")
        close_and_expect_exit(session, window, player, CLOSE_LIMIT, "station")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("station", body, private_net=True)
