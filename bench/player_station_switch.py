#!/usr/bin/env python3
"""The whole player against mpv on the same station playlists, side by side.

In a private network with a loopback directory site, a real icecast2 server streaming two sine
tones and a PulseAudio null sink of its own, it measures in alternated runs:
  - first sound: from the station double-click (xdotool) to the first audible sample of the
    station's tone on the sink, against mpv from its launch on the same playlist URL;
  - the switch: from a second station's double-click, while the first plays, to the first
    sample of the second tone, against mpv launched on the second playlist;
  - CPU time and peak memory (VmHWM) of the player process over a stretch of playback, against
    mpv over the same stretch.
Times are taken by sample position in the recording, so the recorder's delivery jitter drops
out. Prints medians, the server's own floors measured in the same run, and the ratios.

With --windows-binary the Windows build of the player, under Wine, takes part in the same runs
as a third contender (Wine is not Windows: its figures say what Wine costs as well).

usage: player_station_switch.py --binary build/app/efirator [--data data] [--runs N]
                                [--play-seconds S] [--windows-binary build-windows/app/efirator.exe]
"""
import argparse
import math
import operator
import os
import socket
import statistics
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "e2e"))

from bench_common import FrameClock, fail, read_chunks, run_in_session  # noqa: E402
from fixture_site import FixtureSite, genre_page, playlist  # noqa: E402
from harness import TestFailure, run_in_private_net, stop_process, wait_until  # noqa: E402
from player_views import (double_click_row, station_bands, text_start,  # noqa: E402
                          wait_for_genre_rows, wait_for_station_rows)
from sound_fixtures import ICECAST_PORT, RATE, SINK, start_icecast, start_pulse  # noqa: E402

PLAYLIST_PORT = 8001
GENRE = b"Rock"
# Tones on exact bins of a 10 ms chunk (4 and 10 cycles), so each one's level in a chunk is
# untouched by the other.
STATIONS = (("Bench Radio One", "/one.mp3", 400), ("Bench Radio Two", "/two.mp3", 1000))
CHUNK_FRAMES = RATE // 100
AUDIBLE = 0.01            # -40 dBFS of a tone's amplitude: far below either tone, above dither
SOUND_TIMEOUT = 20        # seconds from a double-click or a launch to the tone
SETTLE = 1.0              # seconds the first station plays before the switch
BURST_FILL = 5            # seconds for icecast's burst buffer to fill, as on a station on air


class ToneRecorder:
    """The null sink's monitor, read in 10 ms chunks; keeps each chunk's level at every tone
    frequency and the time of frame 0."""

    def __init__(self, session, server, frequencies):
        self.frequencies = frequencies
        self.tables = [self.bin_tables(f) for f in frequencies]
        self.process = subprocess.Popen(
            ["parec", "-s", server, f"--device={SINK}.monitor", "--format=float32le",
             f"--rate={RATE}", "--channels=1", "--raw", "--latency-msec=10"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        session.processes.append(self.process)
        self.lock = threading.Lock()
        self.levels = []     # per chunk: one level per frequency
        self.clock = FrameClock(RATE)
        threading.Thread(target=read_chunks, args=(self.process.stdout, CHUNK_FRAMES, self.take),
                         daemon=True).start()

    @staticmethod
    def bin_tables(frequency):
        step = 2 * math.pi * frequency / RATE
        return ([math.cos(step * n) for n in range(CHUNK_FRAMES)],
                [math.sin(step * n) for n in range(CHUNK_FRAMES)])

    def take(self, arrived, samples):
        levels = [2 / CHUNK_FRAMES * math.hypot(sum(map(operator.mul, samples, cos)),
                                                sum(map(operator.mul, samples, sin)))
                  for cos, sin in self.tables]
        with self.lock:
            self.levels.append(levels)
            self.clock.note(arrived, len(self.levels) * CHUNK_FRAMES)

    def now_chunk(self):
        with self.lock:
            return len(self.levels)

    def silent_for(self, seconds):
        count = int(seconds * 100)
        with self.lock:
            tail = self.levels[-count:]
        return len(tail) == count and all(max(levels) < AUDIBLE for levels in tail)

    def onset_time(self, frequency, after_chunk):
        """The time of the first chunk from after_chunk on where the tone is audible and at least
        twice every other one, in that chunk and the next (so a click at a cut does not count)."""
        index = self.frequencies.index(frequency)

        def dominant(levels):
            level = levels[index]
            return level > AUDIBLE and all(level > 2 * other for n, other in enumerate(levels)
                                           if n != index)

        with self.lock:
            for chunk in range(after_chunk, len(self.levels) - 1):
                if dominant(self.levels[chunk]) and dominant(self.levels[chunk + 1]):
                    return self.clock.time_of(chunk * CHUNK_FRAMES)
        return None

    def wait_for_onset(self, frequency, after_chunk, what):
        return wait_until(what, lambda: self.onset_time(frequency, after_chunk), SOUND_TIMEOUT)


def wait_for_silence(recorder):
    wait_until("silence on the sink", lambda: recorder.silent_for(0.5), 10)


def site_routes():
    links = [f"http://127.0.0.1:{PLAYLIST_PORT}/playlist{n}.pls" for n in (1, 2)]
    routes = {"/radio/Rock": ("text/html", genre_page(
        [(title, link) for (title, _, _), link in zip(STATIONS, links)]))}
    for n, (title, mount, _) in enumerate(STATIONS, 1):
        routes[f"/playlist{n}.pls"] = ("audio/x-scpls", playlist(
            f"http://127.0.0.1:{ICECAST_PORT}{mount}", title))
    return routes, links


def first_byte_seconds(mount):
    """icecast's own answer time to a plain request: the first byte of audio after connecting."""
    start = time.monotonic()
    with socket.create_connection(("127.0.0.1", ICECAST_PORT), timeout=5) as connection:
        connection.sendall(f"GET {mount} HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n".encode())
        received = b""
        while True:
            piece = connection.recv(4096)
            if not piece:
                break
            received += piece
            head_end = received.find(b"\r\n\r\n")
            if head_end >= 0 and len(received) > head_end + 4:
                break
    return time.monotonic() - start


class Player:
    """One run of the shipped player: started in a fresh folder, the genre loaded, its two
    station rows found."""

    def __init__(self, session, binary, args, run):
        self.session = session
        runtime = session.make_runtime_folder(args.data, name=f"runtime-{run}")
        self.process = session.start_player(binary, runtime)
        self.window = session.find_window(self.process)
        with open(os.path.join(args.data, "стили.txt"), "rb") as f:
            genres = f.read().splitlines()
        genre_view, bands = wait_for_genre_rows(session, self.window, len(genres),
                                                f"genres-{run}.png")
        double_click_row(session, self.window, genre_view, bands[genres.index(GENRE)])
        self.stations = wait_for_station_rows(session, self.window, len(STATIONS),
                                              f"stations-{run}.png", genre_view)
        self.rows = station_bands(self.stations)

    def double_click_station(self, row):
        """Points at the row, then double-clicks; the time the double-click has been sent."""
        top, bottom = self.rows[row]
        x, y = text_start(self.stations, self.rows[row]) + 3, (top + bottom) // 2
        self.session.x_command(["xdotool", "mousemove", "--window", str(self.window),
                                str(x), str(y)])
        self.session.x_command(["xdotool", "click", "--repeat", "2", "--delay", "60", "1"])
        return time.monotonic()

    def end(self):
        stop_process(self.process)


def start_mpv(session, link):
    return session.spawn(["mpv", "--no-video", "--no-terminal", link], "mpv",
                         env=session.player_env)


def player_times(session, binary, args, recorder, run):
    """(double-click to first sound, switch to the second station's first sound)."""
    player = Player(session, binary, args, run)
    try:
        wait_for_silence(recorder)
        chunk = recorder.now_chunk()
        clicked = player.double_click_station(0)
        first = recorder.wait_for_onset(STATIONS[0][2], chunk, "the player's first tone") - clicked
        time.sleep(SETTLE)
        chunk = recorder.now_chunk()
        clicked = player.double_click_station(1)
        switch = recorder.wait_for_onset(STATIONS[1][2], chunk, "the player's second tone") - clicked
    finally:
        player.end()
    return first, switch


def mpv_time(session, recorder, link, frequency):
    wait_for_silence(recorder)
    chunk = recorder.now_chunk()
    launched = time.monotonic()
    mpv = start_mpv(session, link)
    try:
        return recorder.wait_for_onset(frequency, chunk, "mpv's tone") - launched
    finally:
        stop_process(mpv)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_megabytes(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise TestFailure(f"no VmHWM in /proc/{pid}/status")


def playback_cost(process, seconds):
    """CPU seconds and peak resident megabytes of a process that plays, over the next seconds."""
    before = cpu_seconds(process.pid)
    time.sleep(seconds)
    if process.poll() is not None:
        raise TestFailure(f"a player ended during playback ({process.returncode})")
    return cpu_seconds(process.pid) - before, peak_megabytes(process.pid)


def player_cost(session, binary, args, recorder, run, seconds):
    player = Player(session, binary, args, f"cost-{run}")
    try:
        wait_for_silence(recorder)
        chunk = recorder.now_chunk()
        player.double_click_station(0)
        recorder.wait_for_onset(STATIONS[0][2], chunk, "the player's tone")
        return playback_cost(player.process, seconds)
    finally:
        player.end()


def mpv_cost(session, recorder, link, seconds):
    wait_for_silence(recorder)
    chunk = recorder.now_chunk()
    mpv = start_mpv(session, link)
    try:
        recorder.wait_for_onset(STATIONS[0][2], chunk, "mpv's tone")
        return playback_cost(mpv, seconds)
    finally:
        stop_process(mpv)


def alternated(run, steps):
    return steps if run % 2 == 0 else list(reversed(steps))


def report(args, floors, times, costs):
    median = statistics.median
    print(f"player: {args.binary}; {args.runs} alternated runs each; playback stretch "
          f"{args.play_seconds:g} s")
    print(f"server floor: icecast's first byte of audio {median(floors):.3f} s after connecting")
    print(f"{'':<13}{'first sound s':>12}{'switch s':>10}{'CPU % of a core':>18}{'peak MB':>10}")
    summary = {}
    for name in times:
        first = median(t for t, _ in times[name])
        switch = median(s for _, s in times[name])
        cpu = median(c for c, _ in costs[name]) / args.play_seconds * 100
        memory = median(m for _, m in costs[name])
        summary[name] = (first, switch, cpu, memory)
        print(f"{name:<13}{first:>12.3f}{switch:>10.3f}{cpu:>18.2f}{memory:>10.1f}")
    floor = median(floors)
    theirs = summary["mpv"]
    targets = (0.5, 0.5, 0.6, 1.0)
    names = ("double-click to sound", "switch", "CPU", "peak memory")
    for player in (name for name in summary if name != "mpv"):
        ours = summary[player]
        print(f"beyond the server floor: first sound {player} {ours[0] - floor:.3f} s, mpv "
              f"{theirs[0] - floor:.3f} s; switch {player} {ours[1] - floor:.3f} s, mpv "
              f"{theirs[1] - floor:.3f} s")
        ratios = [a / b for a, b in zip(ours, theirs)]
        # The targets are the Linux build's; Wine is not Windows, so its ratios have none.
        print(f"{player} / mpv: " + ", ".join(
            f"{name} {ratio:.2f} x" + (f" (target {target:g} x{'' if ratio <= target else ', missed'})"
                                       if player == "efirator" else "")
            for name, ratio, target in zip(names, ratios, targets)))


def body(session, args):
    routes, links = site_routes()
    site = FixtureSite(routes, session.path("requests"), ports=(80, PLAYLIST_PORT))
    try:
        session.start_display()
        if args.windows_binary:
            session.wine_prefix = session.path("wine-prefix")
        start_icecast(session, [(mount, tone) for _, mount, tone in STATIONS])
        time.sleep(BURST_FILL)
        pulse_server = start_pulse(session)
        session.prepare_player_env(pulse_server)
        recorder = ToneRecorder(session, pulse_server, [tone for _, _, tone in STATIONS])
        wait_until("the recorder starting", lambda: recorder.now_chunk() > 100, 10)

        floors = []
        players = {"efirator": args.binary}
        if args.windows_binary:
            players["efirator.exe"] = args.windows_binary
        names = [*players, "mpv"]
        times = {name: [] for name in names}
        for run in range(args.runs):
            floors.append(first_byte_seconds(STATIONS[0][1]))
            for name in alternated(run, names):
                if name in players:
                    times[name].append(player_times(session, players[name], args, recorder, f"{name}-{run}"))
                else:
                    times[name].append(tuple(mpv_time(session, recorder, link, tone)
                                             for link, (_, _, tone) in zip(links, STATIONS)))
                print(f"run {run + 1} {name}: first sound {times[name][-1][0]:.3f} s, "
                      f"switch {times[name][-1][1]:.3f} s", flush=True)
        costs = {name: [] for name in names}
        for run in range(args.runs):
            for name in alternated(run, names):
                if name in players:
                    costs[name].append(player_cost(session, players[name], args, recorder, f"{name}-{run}",
                                                   args.play_seconds))
                else:
                    costs[name].append(mpv_cost(session, recorder, links[0], args.play_seconds))
                print(f"run {run + 1} {name}: CPU {costs[name][-1][0]:.2f} s, "
                      f"peak {costs[name][-1][1]:.1f} MB", flush=True)
        report(args, floors, times, costs)
    finally:
        site.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, help="the built efirator")
    parser.add_argument("--data", default=os.path.join(SOURCE_ROOT, "data"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--play-seconds", type=float, default=60)
    parser.add_argument("--windows-binary", help="the Windows build's efirator.exe, run under Wine")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    if args.windows_binary:
        args.windows_binary = os.path.abspath(args.windows_binary)
    if not os.access(args.binary, os.X_OK):
        fail(f"{args.binary} is not an executable: build the efirator target first")
    if not os.environ.get("IN_PRIVATE_NET"):
        sys.exit(run_in_private_net("bench-player"))
    run_in_session("bench-player", body, args)


if __name__ == "__main__":
    main()
