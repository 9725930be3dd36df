#!/usr/bin/env python3
"""The whole player against mpv on the same station playlists, side by side.

In a private network with a loopback directory site, a real icecast2 server streaming two sine
tones and a PulseAudio null sink of its own, it measures in alternated runs:
  - first sound: from the station double-click, sent by XTest from here, to the first audible
    sample of the station's tone on the sink; against mpv running idle and told over its IPC
    socket to load the same playlist, and mpv launched on it;
  - the switch: from a second station's double-click (or loadfile), while the first plays, to
    the first sample of the second tone; the launched mpv starts on the second playlist;
  - where that time goes: relays in front of the playlist site and icecast note when the
    playlist was asked for and done, when the stream connected, its response head and its first
    byte of audio; the sound server tells when the player's output stream appeared;
  - CPU time, peak memory (VmHWM) and gaps in the tone over a stretch of playback, against the
    running mpv over the same stretch.
Times are taken by sample position in the recording, so the recorder's delivery jitter drops
out. Prints medians, the time beyond each connection's own first byte of audio, and the ratios.

With --windows-binary the Windows build of the player, under Wine, takes part in the same runs
as one more contender (Wine is not Windows: its figures say what Wine costs as well); with
--wine-pulse-latency MS as well, once more with PULSE_LATENCY_MSEC=MS in its environment, which
makes Wine's PulseAudio driver keep that much sound queued on the server.

usage: player_station_switch.py --binary build/app/efirator [--data data] [--runs N]
                                [--play-seconds S] [--windows-binary build-windows/app/efirator.exe
                                [--wine-pulse-latency MS]] [--results DIR]
"""
import argparse
import array
import ctypes
import json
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

from bench_common import (FrameClock, StampingRelay, add_results_option, fail, read_chunks,  # noqa: E402
                          run_in_session, write_results)
from fixture_site import FixtureSite, genre_page, playlist  # noqa: E402
from harness import TestFailure, run_in_private_net, stop_process, wait_until  # noqa: E402
from player_views import (double_click_row, station_bands, text_start,  # noqa: E402
                          wait_for_genre_rows, wait_for_station_rows)
from sound_fixtures import ICECAST_PORT, RATE, SINK, start_icecast, start_pulse  # noqa: E402

PLAYLIST_PORT = 8001      # the relay the playlist links name
SITE_PLAYLIST_PORT = 8002  # the site behind it
STREAM_PORT = 8100        # the relay the playlists name, in front of icecast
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

    def gaps(self, frequency, from_time, to_time):
        """Runs of chunks between the two times in which the tone is not audible, as (seconds
        from from_time to the run's start, its length in chunks)."""
        index = self.frequencies.index(frequency)
        with self.lock:
            first = max(0, math.ceil((from_time - self.clock.start) * RATE / CHUNK_FRAMES))
            last = min(len(self.levels), int((to_time - self.clock.start) * RATE / CHUNK_FRAMES))
            quiet = [self.levels[chunk][index] <= AUDIBLE for chunk in range(first, last)]
        runs = []
        for n, q in enumerate(quiet):
            if q and (n == 0 or not quiet[n - 1]):
                runs.append([n, 0])
            if q:
                runs[-1][1] += 1
        offset = first * CHUNK_FRAMES / RATE - (from_time - self.clock.start)
        return [(n * CHUNK_FRAMES / RATE + offset, length) for n, length in runs]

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
            f"http://127.0.0.1:{STREAM_PORT}{mount}", title))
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


class XTestPointer:
    """Button presses sent from this process through the XTest extension, so the clock can start
    just before the first one goes out rather than when a tool returns."""

    def __init__(self, display):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XFlush.argtypes = [ctypes.c_void_p]
        self.xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.connection = self.xlib.XOpenDisplay(display.encode())
        self.click_seconds = []   # per double-click: first press to the server holding all four
        self.ipc_seconds = []     # per loadfile: the write to mpv's socket
        if not self.connection:
            raise TestFailure(f"cannot open display {display} for XTest")

    def double_click(self):
        """Left button down, up, down, up, 1 ms apart, at the pointer. Returns when the first press
        was written and how long until the server had all four."""
        sent = time.monotonic()
        for press in (1, 0, 1, 0):
            self.xtst.XTestFakeButtonEvent(self.connection, 1, press, 0)
            self.xlib.XFlush(self.connection)
            if press == 1:
                time.sleep(0.001)
        self.xlib.XSync(self.connection, 0)
        return sent, time.monotonic() - sent

    def close(self):
        self.xlib.XCloseDisplay(self.connection)


class SinkInputWatcher:
    """The sound server's word on every new playback stream (sink input): when a player opened
    its output."""

    def __init__(self, session, server):
        self.process = subprocess.Popen(["stdbuf", "-oL", "pactl", "-s", server, "subscribe"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        session.processes.append(self.process)
        self.lock = threading.Lock()
        self.opened = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            if "'new' on sink-input" in line:
                with self.lock:
                    self.opened.append(time.monotonic())

    def first_since(self, moment):
        with self.lock:
            return next((t for t in self.opened if t >= moment), None)


class Stamps:
    """The relays' and the sound server's notes for one start, from the moment its input was sent."""

    def __init__(self, relays, watcher):
        self.relays = relays
        self.watcher = watcher

    def take(self, sent, heard):
        """Each stage's seconds (None where it was not seen) and the time beyond the first byte."""
        playlist_relay, stream_relay = self.relays
        playlist = next(iter(playlist_relay.since(sent)), None)
        stream = next(iter(stream_relay.since(sent)), None)
        if not playlist or not stream or stream["body"] is None:
            raise TestFailure("the relays saw no playlist download or no stream with audio")
        output = self.watcher.first_since(sent)
        if output is not None and output > heard:
            output = None
        marks = [sent, playlist["accepted"], playlist["closed"], stream["accepted"],
                 stream["head"], stream["body"], output, heard]
        stages = [b - a if a is not None and b is not None else None
                  for a, b in zip(marks, marks[1:])]
        if output is None:  # no stream of its own opened: decode and hand-over in one
            stages[5] = heard - stream["body"]
        return {"total": heard - sent, "beyond": heard - stream["body"], "stages": stages}


STAGES = ("to playlist request", "playlist download", "to stream connect", "response head",
          "first audio byte", "decode, hand-over", "to heard")


class Player:
    """One run of the shipped player: started in a fresh folder, the genre loaded, its two
    station rows found."""

    def __init__(self, session, build, args, run):
        self.session = session
        runtime = session.make_runtime_folder(args.data, name=f"runtime-{run}")
        binary, extra_env = build
        self.process = session.start_player(binary, runtime, extra_env)
        self.window = session.find_window(self.process)
        with open(os.path.join(args.data, "стили.txt"), "rb") as f:
            genres = f.read().splitlines()
        genre_view, bands = wait_for_genre_rows(session, self.window, len(genres),
                                                f"genres-{run}.png")
        double_click_row(session, self.window, genre_view, bands[genres.index(GENRE)])
        self.stations = wait_for_station_rows(session, self.window, len(STATIONS),
                                              f"stations-{run}.png", genre_view)
        self.rows = station_bands(self.stations)

    def double_click_station(self, pointer, row):
        """Points at the row, then double-clicks; when the first press went out."""
        top, bottom = self.rows[row]
        x, y = text_start(self.stations, self.rows[row]) + 3, (top + bottom) // 2
        self.session.x_command(["xdotool", "mousemove", "--window", str(self.window),
                                str(x), str(y)])
        sent, took = pointer.double_click()
        pointer.click_seconds.append(took)
        return sent

    def end(self):
        stop_process(self.process)


class RunningMpv:
    """mpv idle with an IPC socket, as a player that is already running."""

    def __init__(self, session, run):
        path = session.path(f"mpv-{run}.socket")
        self.process = session.spawn(["mpv", "--idle=yes", f"--input-ipc-server={path}",
                                      "--no-video", "--no-terminal"], f"mpv-running-{run}",
                                     env=session.player_env)
        wait_until("mpv's IPC socket", lambda: os.path.exists(path), 10)
        self.socket = socket.socket(socket.AF_UNIX)
        wait_until("mpv's IPC socket to accept", lambda: self.socket.connect_ex(path) == 0, 10)

    def load(self, link, pointer):
        """Sends loadfile; when it was sent."""
        command = json.dumps({"command": ["loadfile", link]}).encode() + b"\n"
        sent = time.monotonic()
        self.socket.sendall(command)
        pointer.ipc_seconds.append(time.monotonic() - sent)
        return sent

    def end(self):
        self.socket.close()
        stop_process(self.process)


def start_mpv(session, link):
    return session.spawn(["mpv", "--no-video", "--no-terminal", link], "mpv",
                         env=session.player_env)


def onset(recorder, stamps, frequency, start, what):
    """Waits for the tone after start(), which sends the input and returns when it was sent."""
    if frequency == STATIONS[0][2]:
        wait_for_silence(recorder)
    chunk = recorder.now_chunk()
    sent = start()
    heard = recorder.wait_for_onset(frequency, chunk, what)
    return stamps.take(sent, heard)


def chain_floor(session, server, recorder, watcher):
    """What the sound server and the recorder themselves add: a tone written at once to a fresh
    pacat stream, from the write to when it is heard."""
    frequency = STATIONS[0][2]
    tone = array.array("h", (int(16000 * math.sin(2 * math.pi * frequency * n / RATE))
                             for n in range(RATE // 2) for _ in (0, 1)))
    wait_for_silence(recorder)
    started = time.monotonic()
    pacat = subprocess.Popen(["pacat", "-s", server, f"--device={SINK}", "--format=s16le",
                              f"--rate={RATE}", "--channels=2", "--latency-msec=10", "--raw"],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    session.processes.append(pacat)
    try:
        wait_until("pacat's stream", lambda: watcher.first_since(started), 10)
        chunk = recorder.now_chunk()
        written = time.monotonic()
        pacat.stdin.write(tone.tobytes())
        pacat.stdin.flush()
        heard = recorder.wait_for_onset(frequency, chunk, "pacat's tone")
    finally:
        pacat.stdin.close()
        stop_process(pacat)
    return heard - written


def player_times(session, build, args, recorder, stamps, pointer, run):
    player = Player(session, build, args, run)
    try:
        first = onset(recorder, stamps, STATIONS[0][2],
                      lambda: player.double_click_station(pointer, 0), "the player's first tone")
        time.sleep(SETTLE)
        switch = onset(recorder, stamps, STATIONS[1][2],
                       lambda: player.double_click_station(pointer, 1), "the player's second tone")
    finally:
        player.end()
    return first, switch


def running_mpv_times(session, recorder, stamps, pointer, links, run):
    mpv = RunningMpv(session, run)
    try:
        first = onset(recorder, stamps, STATIONS[0][2], lambda: mpv.load(links[0], pointer),
                      "the running mpv's first tone")
        time.sleep(SETTLE)
        switch = onset(recorder, stamps, STATIONS[1][2], lambda: mpv.load(links[1], pointer),
                       "the running mpv's second tone")
    finally:
        mpv.end()
    return first, switch


def launched_mpv_times(session, recorder, stamps, links):
    """The launched mpv starts from silence on each playlist."""
    results = []
    for link, (_, _, tone) in zip(links, STATIONS):
        wait_for_silence(recorder)
        chunk = recorder.now_chunk()
        sent = time.monotonic()
        mpv = start_mpv(session, link)
        try:
            heard = recorder.wait_for_onset(tone, chunk, "the launched mpv's tone")
        finally:
            stop_process(mpv)
        results.append(stamps.take(sent, heard))
    return tuple(results)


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


def playback_cost(recorder, process, seconds):
    """CPU seconds, peak resident megabytes and gaps in the first tone of a process that plays,
    over the next seconds."""
    before = cpu_seconds(process.pid)
    start = time.monotonic()
    time.sleep(seconds)
    if process.poll() is not None:
        raise TestFailure(f"a player ended during playback ({process.returncode})")
    cost = cpu_seconds(process.pid) - before, peak_megabytes(process.pid)
    time.sleep(0.2)  # the recording catches up with the stretch's end
    return cost + (recorder.gaps(STATIONS[0][2], start, start + seconds),)


def player_cost(session, build, args, recorder, pointer, run, seconds):
    player = Player(session, build, args, f"cost-{run}")
    try:
        wait_for_silence(recorder)
        chunk = recorder.now_chunk()
        player.double_click_station(pointer, 0)
        recorder.wait_for_onset(STATIONS[0][2], chunk, "the player's tone")
        return playback_cost(recorder, player.process, seconds)
    finally:
        player.end()


def mpv_cost(session, recorder, pointer, links, run, seconds):
    mpv = RunningMpv(session, f"cost-{run}")
    try:
        wait_for_silence(recorder)
        chunk = recorder.now_chunk()
        mpv.load(links[0], pointer)
        recorder.wait_for_onset(STATIONS[0][2], chunk, "mpv's tone")
        return playback_cost(recorder, mpv.process, seconds)
    finally:
        mpv.end()


def describe_gaps(gaps):
    """How many gaps, and when each began in the stretch and how long it lasted."""
    chunk_ms = CHUNK_FRAMES * 1000 // RATE
    each = ", ".join(f"{start:.1f} s {length * chunk_ms} ms" for start, length in gaps)
    return f"{len(gaps)} ({each})" if gaps else "0"


def alternated(run, steps):
    return steps if run % 2 == 0 else list(reversed(steps))


MPV_PEERS = ("mpv running", "mpv launched")
NAME_WIDTH = 16           # of a contender's name in the tables


def our_builds(args):
    """Each build of the player in the run, as (binary, what it adds to its environment), by its
    name in the figures."""
    builds = {"efirator": (args.binary, {})}
    if args.windows_binary:
        builds["efirator.exe"] = (args.windows_binary, {})
        if args.wine_pulse_latency:
            builds[f"exe, pulse {args.wine_pulse_latency}"] = (
                args.windows_binary, {"PULSE_LATENCY_MSEC": str(args.wine_pulse_latency)})
    return builds


def report(args, floors, chain, pointer, times, costs):
    median = statistics.median
    builds = our_builds(args)
    binaries = ", ".join(dict.fromkeys(binary for binary, _ in builds.values()))
    print(f"player: {binaries}; {args.runs} alternated runs each; playback stretch "
          f"{args.play_seconds:g} s; load average {os.getloadavg()[0]:.1f} at the end, "
          f"{os.cpu_count()} cores")
    print(f"server floor: icecast's first byte of audio {median(floors):.3f} s after a plain request")
    print(f"measuring chain: a tone written at once to a fresh pacat stream is heard "
          f"{median(chain) * 1000:.0f} ms after the write (from {min(chain) * 1000:.0f} to "
          f"{max(chain) * 1000:.0f}), the floor of 'to heard'")
    print(f"input sent: XTest double-click {median(pointer.click_seconds) * 1000:.1f} ms from the "
          f"first press to the server holding all four, mpv's loadfile written in "
          f"{median(pointer.ipc_seconds) * 1000:.2f} ms; clocks start before either")
    # The recorder's clock runs ahead of the sound server by the chain's floor; beyond the byte
    # is also given with it taken out, which is what the goal is judged on.
    floor = median(chain)
    print(f"{'':<{NAME_WIDTH}}{'first sound s':>15}{'switch s':>10}{'beyond byte s':>15}{'switch beyond s':>17}"
          f"{'less chain floor s':>20}")
    summary = {}
    for name in times:
        figures = [median(t[part][key] for t in times[name])
                   for key in ("total", "beyond") for part in (0, 1)]
        figures += [figures[2] - floor, figures[3] - floor]
        summary[name] = figures
        print(f"{name:<{NAME_WIDTH}}{figures[0]:>15.3f}{figures[1]:>10.3f}{figures[2]:>15.3f}{figures[3]:>17.3f}"
              f"{figures[4]:>10.3f} / {figures[5]:.3f}")
    print("where the time goes, ms (medians of each stage; first sound / switch):")
    print(f"{'':<{NAME_WIDTH}}" + "".join(f"{stage:>21}" for stage in STAGES))
    for name in times:
        cells = []
        for stage in range(len(STAGES)):
            pair = []
            for part in (0, 1):
                seen = [t[part]["stages"][stage] for t in times[name]
                        if t[part]["stages"][stage] is not None]
                pair.append(f"{median(seen) * 1000:.0f}" if seen else "-")
            cells.append(" / ".join(pair))
        print(f"{name:<{NAME_WIDTH}}" + "".join(f"{cell:>21}" for cell in cells))
    print(f"{'':<{NAME_WIDTH}}{'CPU % of a core':>18}{'peak MB':>10}{'gaps':>6}  gaps in each run")
    for name in costs:
        cpu = median(c for c, _, _ in costs[name]) / args.play_seconds * 100
        memory = median(m for _, m, _ in costs[name])
        gaps = max(len(g) for _, _, g in costs[name])
        each = ", ".join(str(len(g)) for _, _, g in costs[name])
        summary[name] += [cpu, memory]
        print(f"{name:<{NAME_WIDTH}}{cpu:>18.2f}{memory:>10.1f}{gaps:>6}  {each}")
    names = ("first sound", "switch", "beyond the byte less the floor, first sound", "switch")
    for build in builds:
        ours = summary[build]
        for peer in MPV_PEERS:
            theirs = summary[peer]
            line = ", ".join(f"{n} {ours[k] / theirs[k]:.2f} x" for n, k in zip(names, (0, 1, 4, 5)))
            if peer == "mpv running":
                line += f", CPU {ours[6] / theirs[6]:.2f} x, peak memory {ours[7] / theirs[7]:.2f} x"
            print(f"{build} / {peer}: {line}")
    # The goal is the Linux build's; Wine is not Windows, so the Windows build's ratios have none.
    ours = summary["efirator"]
    beyond = summary["mpv running"]
    print("goal: within 0.040 s of the first audio byte and at most 0.5 x the running mpv's time "
          "beyond it (chain floor taken out): " + "; ".join(
              f"{n} {ours[k]:.3f} s, {ours[k] / beyond[k]:.2f} x "
              f"({'met' if ours[k] <= 0.040 and ours[k] <= 0.5 * beyond[k] else 'missed'})"
              for n, k in (("first sound", 4), ("switch", 5))))


def body(session, args):
    routes, links = site_routes()
    site = FixtureSite(routes, session.path("requests"), ports=(80, SITE_PLAYLIST_PORT))
    relays = (StampingRelay(PLAYLIST_PORT, SITE_PLAYLIST_PORT),
              StampingRelay(STREAM_PORT, ICECAST_PORT))
    try:
        session.start_display()
        if args.windows_binary:
            session.wine_prefix = session.path("wine-prefix")
        start_icecast(session, [(mount, tone) for _, mount, tone in STATIONS])
        time.sleep(BURST_FILL)
        pulse_server = start_pulse(session)
        session.prepare_player_env(pulse_server)
        recorder = ToneRecorder(session, pulse_server, [tone for _, _, tone in STATIONS])
        stamps = Stamps(relays, SinkInputWatcher(session, pulse_server))
        pointer = XTestPointer(session.display)
        wait_until("the recorder starting", lambda: recorder.now_chunk() > 100, 10)

        builds = our_builds(args)
        floors, chain = [], []
        times = {name: [] for name in (*builds, *MPV_PEERS)}
        for run in range(args.runs):
            floors.append(first_byte_seconds(STATIONS[0][1]))
            chain.append(chain_floor(session, pulse_server, recorder, stamps.watcher))
            for name in alternated(run, list(times)):
                if name in builds:
                    result = player_times(session, builds[name], args, recorder, stamps, pointer,
                                          f"{name}-{run}")
                elif name == "mpv running":
                    result = running_mpv_times(session, recorder, stamps, pointer, links, run)
                else:
                    result = launched_mpv_times(session, recorder, stamps, links)
                times[name].append(result)
                print(f"run {run + 1} {name}: first sound {result[0]['total']:.3f} s "
                      f"({result[0]['beyond']:.3f} beyond the byte), switch {result[1]['total']:.3f} s "
                      f"({result[1]['beyond']:.3f})", flush=True)
        costs = {name: [] for name in (*builds, "mpv running")}
        for run in range(args.runs):
            for name in alternated(run, list(costs)):
                if name in builds:
                    costs[name].append(player_cost(session, builds[name], args, recorder, pointer,
                                                   f"{name}-{run}", args.play_seconds))
                else:
                    costs[name].append(mpv_cost(session, recorder, pointer, links, run,
                                                args.play_seconds))
                print(f"run {run + 1} {name}: CPU {costs[name][-1][0]:.2f} s, "
                      f"peak {costs[name][-1][1]:.1f} MB, gaps {describe_gaps(costs[name][-1][2])}",
                      flush=True)
        report(args, floors, chain, pointer, times, costs)
        write_results(args.results, "player_station_switch", args, {
            "stages": STAGES, "floor_audio_s": floors, "chain_floor_s": chain,
            "players": {name: {"first_sound": [t[0] for t in times[name]],
                               "switch": [t[1] for t in times[name]]} for name in times},
            "playback": {name: {"cpu_s": [c for c, _, _ in costs[name]],
                                "peak_mb": [m for _, m, _ in costs[name]],
                                "gaps": [len(g) for _, _, g in costs[name]]} for name in costs}})
        pointer.close()
    finally:
        for relay in relays:
            relay.stop()
        site.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, help="the built efirator")
    parser.add_argument("--data", default=os.path.join(SOURCE_ROOT, "data"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--play-seconds", type=float, default=60)
    parser.add_argument("--windows-binary", help="the Windows build's efirator.exe, run under Wine")
    parser.add_argument("--wine-pulse-latency", type=int, metavar="MS",
                        help="run the Windows build once more with PULSE_LATENCY_MSEC=MS")
    add_results_option(parser)
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    if not os.access(args.binary, os.X_OK):
        fail(f"{args.binary} is not an executable: build the efirator target first")
    if args.wine_pulse_latency and not args.windows_binary:
        fail("--wine-pulse-latency is for the Windows build: give --windows-binary too")
    if args.windows_binary:
        args.windows_binary = os.path.abspath(args.windows_binary)
        if not os.path.isfile(args.windows_binary):
            fail(f"{args.windows_binary} is not a file: build it with scripts/build-windows first")
    if not os.environ.get("IN_PRIVATE_NET"):
        sys.exit(run_in_private_net("bench-player", wine=bool(args.windows_binary)))
    run_in_session("bench-player", body, args)


if __name__ == "__main__":
    main()
