#!/usr/bin/env python3
"""Hostile stations against the shipped player, in a private network with a loopback directory
and a PulseAudio null sink of the test's own: a playlist of 100000 lines whose one entry is its
last line, a stream of random bytes, a stream that stops in the middle of a frame, an ICY
stream whose metadata blocks are garbage, a FLAC stream whose frames are longer than the sound
engine's ring, and an HLS master playlist whose 300 variants are itself. The player never
crashes, its memory does not grow by the playlist's size nor without bound on the long frames
or the master, and once each station's opening has ended as its limits say, the window answers
again: its title names the station, and at the end a good station is heard."""
import subprocess
import time

import hostile_player as hp
from fixture_site import genre_page
from harness import check, run_test, wait_for_value
from hostile_site import (HostileSite, Route, fixed, http_head, icy_with_garbage_metadata,
                          looped, make_tone_mp3, paced, random_bytes, repeated)
from player_views import close_and_expect_exit, double_click_row, station_bands, wait_for_genre_rows
from sound_fixtures import Recording, start_pulse, wait_for_tone

MB = 1024 * 1024
PLAYLIST_PORT = 8001
STREAM_PORT = 8002
TONE, OTHER = 440, 880
MP3_RATE = 16000             # bytes per second of a 128 kbit/s MP3
BURST = 2 * MP3_RATE         # what a radio server sends at connect
PLAYLIST_LINES = 100000
PADDING = b"Title=" + b"p" * 300 + b"\n"  # a line without "File", 307 bytes
ICY_METAINT = 8192
FLAC_SECONDS = 60
# 300 variants, each the playlist itself: a demuxer that follows them all fans out without end.
SELF_MASTER = b"#EXTM3U\n" + b"".join(b"#EXT-X-STREAM-INF:BANDWIDTH=%d\n/self.m3u8\n" % n
                                      for n in range(1, 301))
STREAM_GROWTH_MB = 100       # what one station may add to the peak, far below either fault
OPEN_LIMIT = 25              # seconds: a stream opening gives up after 10 s, plus the playlist
SOUND_TIMEOUT = 15
CLOSE_LIMIT = 3.0

# title, playlist path, stream path
GOOD = ("Good Tone", "/good.pls", "/good.mp3")
STATIONS = [
    GOOD,
    ("Long Playlist", "/long.pls", "/good.mp3"),
    ("Random Bytes", "/noise.pls", "/noise.mp3"),
    ("Cut Mid Frame", "/cut.pls", "/cut.mp3"),
    ("Garbage Tags", "/icy.pls", "/icy.mp3"),
    ("Long Frames", "/frames.pls", "/frames.flac"),
    ("Self-Listing HLS", "/self.pls", "/self.m3u8"),
]
BOUNDED = ("/frames.pls", "/self.pls")


def make_long_frame_flac(folder):
    """A FLAC of 16 kHz mono in frames of 16384 samples, longer than the engine's ring once at
    the device rate; returns its bytes."""
    path = f"{folder}/long_frames.flac"
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", f"sine=frequency={OTHER}:sample_rate=16000:duration={FLAC_SECONDS}",
                    "-ac", "1", "-c:a", "flac", "-frame_size", "16384", path],
                   check=True, timeout=60)
    with open(path, "rb") as f:
        return f.read()


def stream_url(path):
    return f"http://127.0.0.1:{STREAM_PORT}{path}"


def playlist_route(path, stream):
    if path == "/long.pls":
        entry = b"File1=" + stream_url(stream).encode() + b"\n"
        body = repeated(b"[playlist]\n", PADDING, PLAYLIST_LINES * len(PADDING), entry)
        return Route(http_head(content_type="audio/x-scpls"), body, hold_open=True)
    data = f"[playlist]\nnumberofentries=1\nFile1={stream_url(stream)}\nLength1=-1\n".encode()
    return Route(http_head(content_type="audio/x-scpls", length=len(data)), fixed(data))


def stream_routes(tone, frames):
    mpeg = http_head(content_type="audio/mpeg")
    flac_rate = len(frames) // FLAC_SECONDS
    icy = (f"ICY 200 OK\r\nicy-name: Garbage Tags\r\nContent-Type: audio/mpeg\r\n"
           f"icy-metaint: {ICY_METAINT}\r\n\r\n").encode()
    # Half a second of audio, then the end in the middle of a frame (frames are 417 bytes).
    cut = tone[:MP3_RATE // 2 + 200]
    return {
        "/good.mp3": Route(mpeg, paced(looped(tone), MP3_RATE, BURST)),
        "/noise.mp3": Route(mpeg, paced(random_bytes(), MP3_RATE, BURST)),
        "/cut.mp3": Route(mpeg, fixed(cut)),
        "/icy.mp3": Route(icy, paced(icy_with_garbage_metadata(tone, ICY_METAINT), MP3_RATE, BURST)),
        "/frames.flac": Route(http_head(content_type="audio/flac"),
                              paced(looped(frames), flac_rate, 3 * flac_rate)),
        "/self.m3u8": Route(http_head(content_type="application/vnd.apple.mpegurl", length=len(SELF_MASTER)),
                            fixed(SELF_MASTER)),
    }


def routes(tone, frames):
    links = [(title, f"http://127.0.0.1:{PLAYLIST_PORT}{pls}") for title, pls, _ in STATIONS]
    page = genre_page(links)
    table = {"/radio/Rock": Route(http_head(length=len(page)), fixed(page))}
    table.update({pls: playlist_route(pls, stream) for _, pls, stream in STATIONS})
    table.update(stream_routes(tone, frames))
    return table


def play(session, window, player, site, shot, row, station):
    """Double-clicks the station and waits until its opening has ended and the window has taken
    the next event: the title is set only after the stream has been opened or given up."""
    title, _, stream = station
    requests_before = site.paths_requested().count(stream)
    began = time.monotonic()
    double_click_row(session, window, shot, row)
    wait_for_value("the window title", lambda: session.title(window), title, OPEN_LIMIT)
    seconds = time.monotonic() - began
    hp.alive(player, f"after {title}")
    check(site.paths_requested().count(stream) > requests_before,
          f"{title}: no request for {stream} reached the stream server")
    return seconds


def body(session, args):
    tone = make_tone_mp3(session.temp, frequency=TONE)
    frames = make_long_frame_flac(session.temp)
    site = HostileSite(routes(tone, frames), ports=(80, PLAYLIST_PORT, STREAM_PORT))
    try:
        session.start_display()
        pulse_server = start_pulse(session)
        recording = Recording(session, pulse_server)
        runtime = hp.write_runtime(session, args.data, b"Rock\n")
        player, window = hp.start_player(session, args.binary, runtime, pulse_server)
        genre_view, bands = wait_for_genre_rows(session, window, 1, "genres.png")
        double_click_row(session, window, genre_view, bands[0])
        shot = hp.wait_for_station_list(session, window, len(STATIONS), 15)
        rows = station_bands(shot)

        # The good station first, so that the memory the sound takes is in the baseline.
        play(session, window, player, site, shot, rows[0], GOOD)
        wait_for_tone(recording, TONE, OTHER, SOUND_TIMEOUT, f"the {TONE} Hz tone")
        for row, station in zip(rows[1:], STATIONS[1:]):
            before = hp.peak_memory_mb(player)
            seconds = play(session, window, player, site, shot, row, station)
            growth = hp.peak_memory_mb(player) - before
            print(f"{station[0]}: answered after {seconds:.1f} s, peak memory +{growth:.1f} MB")
            if station[1] == "/long.pls":
                playlist_mb = PLAYLIST_LINES * len(PADDING) / MB
                check(growth < playlist_mb / 2,
                      f"the peak memory grew by {growth:.1f} MB on a {playlist_mb:.0f} MB playlist")
            if station[1] in BOUNDED:
                check(growth < STREAM_GROWTH_MB, f"{station[0]}: the peak memory grew by {growth:.1f} MB")

        # And the next double-click works as ever: the good station is heard again.
        play(session, window, player, site, shot, rows[0], GOOD)
        wait_for_tone(recording, TONE, OTHER, SOUND_TIMEOUT, f"the {TONE} Hz tone again")
        close_and_expect_exit(session, window, player, CLOSE_LIMIT, "hostile streams")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("hostile-streams", body, private_net=True)
