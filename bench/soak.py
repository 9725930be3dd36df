#!/usr/bin/env python3
"""Soak: the player's own code in one process (soak_player) switches between loopback radio
stations 500 times and loads a genre 200 times in between, through the same handlers as the
program's loop. Reports resident memory after warm-up and at the end, and whether the open
descriptors and threads came back to their count with one stream playing after every switch;
fails when memory grew by 5 MB or more or a count stayed off.

The directory, the playlists and three MP3 tone streams (128 kbit/s, a burst at connect and
real-time pace after it) are loopback servers in this script's own process; the player sits in
a private network where the directory's host is 127.0.0.1, with SDL's dummy output device.

usage: soak.py SOAK_PLAYER [--switches N] [--genre-loads N] [--warm-up N]
       (SOAK_PLAYER: BUILD/tests/hostile/soak_player, made by `ninja -C BUILD soak_player`)
"""
import argparse
import os
import subprocess
import sys
import tempfile

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "hostile"))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "e2e"))

from fixture_site import genre_page, playlist  # noqa: E402
from hostile_site import HostileSite, Route, fixed, http_head, looped, make_tone_mp3, paced  # noqa: E402

IN_PRIVATE_NET = os.path.join(SOURCE_ROOT, "tests", "support", "in-private-net")
PLAYLIST_PORT = 8001
STREAM_PORT = 8002
GENRES = ("Rock", "Pop")       # the loads alternate between two genres with the same stations
TONES = (440, 550, 660)
MP3_RATE = 16000             # bytes per second of 128 kbit/s
BURST = 2 * MP3_RATE
RUN_LIMIT = 1800             # seconds the whole soak may take


def routes(folder):
    stations = [(f"Tone {tone}", f"http://127.0.0.1:{PLAYLIST_PORT}/{tone}.pls") for tone in TONES]
    page = genre_page(stations)
    table = {f"/radio/{genre}": Route(http_head(length=len(page)), fixed(page)) for genre in GENRES}
    for tone in TONES:
        data = playlist(f"http://127.0.0.1:{STREAM_PORT}/{tone}.mp3", f"Tone {tone}")
        table[f"/{tone}.pls"] = Route(http_head(content_type="audio/x-scpls", length=len(data)), fixed(data))
        table[f"/{tone}.mp3"] = Route(http_head(content_type="audio/mpeg"),
                                      paced(looped(make_tone_mp3(folder, frequency=tone)), MP3_RATE, BURST))
    return table


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("soak_player")
    parser.add_argument("--switches", type=int, default=500)
    parser.add_argument("--genre-loads", type=int, default=200)
    parser.add_argument("--warm-up", type=int, default=50, help="switches before the first memory figure")
    args = parser.parse_args()
    if not os.environ.get("IN_PRIVATE_NET"):
        sys.exit(subprocess.run([IN_PRIVATE_NET, sys.executable, *sys.argv]).returncode)

    with tempfile.TemporaryDirectory(prefix="efirator-soak-") as folder:
        site = HostileSite(routes(folder), ports=(80, PLAYLIST_PORT, STREAM_PORT))
        try:
            runtime = os.path.join(folder, "runtime")
            os.makedirs(runtime)
            with open(os.path.join(runtime, "стили.txt"), "wb") as f:
                f.write("\n".join(GENRES).encode() + b"\n")
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy")
            done = subprocess.run([os.path.abspath(args.soak_player), str(args.switches),
                                   str(args.genre_loads), str(args.warm_up)],
                                  cwd=runtime, env=env, timeout=RUN_LIMIT)
        finally:
            site.stop()
    sys.exit(done.returncode)


if __name__ == "__main__":
    main()
