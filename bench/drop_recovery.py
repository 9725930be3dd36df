#!/usr/bin/env python3
"""What a dropped, reset or stalled connection costs: efirator-play against VLC, mpv and ffplay,
each on the same relay in front of a local icecast2 that breaks the player's connection on
purpose a while into playback.

icecast2 streams a programme of 250 ms notes (MP3 at 128 kbit/s, sent by ffmpeg at real-time
pace; the notes of tests/audio/make_fixtures.sh, 64 frequencies 100 Hz apart in an order that
comes round only after 16 s) on one mount, and another order of them, standing for the same
station back with a new encoder, on a second. The relay passes the player's connection on and,
FAULT_AT seconds after the first sound, breaks it: closes it in order, resets it, stalls it for
4 s, closes it and refuses new connections for 2 s, closes it and answers 404 for 2 s, or closes
it and passes new connections on to the second mount. The null sink's monitor is recorded, and
each 10 ms of it is read as the note it holds, so the programme time of every moment is known
to a few milliseconds. Reported for each player and fault: the silence after the fault, the
programme heard twice and the programme left out, or that the player stopped for good.

VLC refuses to run as root, so cvlc runs as the user nobody, its sound reaching the benchmark's
PulseAudio over loopback TCP. Everything it starts, it ends by PID.

usage: drop_recovery.py EFIRATOR_PLAY [--runs N] [--fault-at S] [--after S] [--faults LIST]
                        [--players LIST] [--results DIR]
"""
import argparse
import array
import math
import operator
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from bench_common import Processes, add_results_option, fail, machine, write_results  # noqa: E402
from sound_first_audio import (SOURCE_PASSWORD, accepting, free_port, mount_is_live,  # noqa: E402
                               start_icecast, wait_until)

RATE = 44100
CHUNK = 441                   # 10 ms: the notes' frequencies fall on its exact bins
NOTES = 64                    # frequencies 400 + 100 k Hz
NOTE_SECONDS = 0.25
STEPS = {"a": 23, "b": 29}    # note n of a mount is frequency STEPS * n (mod 64)
FIRST = {"a": 0, "b": 7}
AUDIBLE = 0.05                # a note is heard in a chunk above this amplitude (it is 0.4)
FAULTS = ("close", "reset", "stall", "refuse", "notfound", "encoder")
FAULT_SECONDS = {"stall": 4, "refuse": 2, "notfound": 2}
NOBODY_HOME_MODE = 0o777


def programme_source(processes, env, port, mount):
    note = f"(400+100*mod({STEPS[mount]}*floor(4*t)+{FIRST[mount]}\\,64))"
    return processes.start(
        ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi",
         "-i", f"aevalsrc=0.4*sin(2*PI*{note}*t)+0.03*(2*random(0)-1):s={RATE}:c=stereo",
         "-c:a", "libmp3lame", "-b:a", "128k", "-content_type", "audio/mpeg", "-f", "mp3",
         f"icecast://source:{SOURCE_PASSWORD}@127.0.0.1:{port}/{mount}.mp3"],
        env, stdout=subprocess.DEVNULL)


def start_pulse(processes, folder, env, tcp_port):
    socket_path = os.path.join(folder, "pulse-native")
    processes.start(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr",
         f"--load=module-null-sink sink_name=bench rate={RATE}",
         f"--load=module-native-protocol-unix socket={socket_path} auth-anonymous=1",
         f"--load=module-native-protocol-tcp listen=127.0.0.1 port={tcp_port} auth-anonymous=1"],
        env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: os.path.exists(socket_path) and accepting(tcp_port), 10, "PulseAudio start")
    return f"unix:{socket_path}"


class FaultRelay:
    """Passes connections on to icecast and breaks them when told, as the tests' relay does."""

    def __init__(self, port, target_port):
        self.port, self.target_port = port, target_port
        self.lock = threading.Lock()
        self.links = []           # [player socket, server socket, order, stalled until]
        self.refuse_until = self.not_found_until = 0
        self.switched = False
        self.stopping = False
        self.listener = None
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self._listen()
        self.thread.start()

    def _listen(self):
        self.listener = socket.create_server(("127.0.0.1", self.port))
        self.listener.settimeout(0.005)

    def reset_state(self):
        with self.lock:
            self.refuse_until = self.not_found_until = 0
            self.switched = False

    def break_links(self, fault, seconds):
        with self.lock:
            now = time.monotonic()
            if fault == "refuse":
                self.refuse_until = now + seconds
                self.listener.close()
                self.listener = None
            if fault == "notfound":
                self.not_found_until = now + seconds
            if fault == "encoder":
                self.switched = True
            for link in self.links:
                if fault == "stall":
                    link[3] = now + seconds
                else:
                    link[2] = "reset" if fault == "reset" else "close"

    def stop(self):
        self.stopping = True
        self.thread.join()
        if self.listener:
            self.listener.close()

    def _accept(self):
        while not self.stopping:
            with self.lock:
                if self.listener is None and time.monotonic() >= self.refuse_until:
                    self._listen()
                listener = self.listener
            if listener is None:
                time.sleep(0.005)
                continue
            try:
                player, _ = listener.accept()
            except (socket.timeout, OSError):
                continue
            threading.Thread(target=self._serve, args=(player,), daemon=True).start()

    def _serve(self, player):
        player.settimeout(2)
        head = b""
        try:
            while b"\r\n\r\n" not in head:
                piece = player.recv(4096)
                if not piece:
                    raise OSError
                head += piece
        except OSError:
            player.close()
            return
        with self.lock:
            not_found = time.monotonic() < self.not_found_until
            if self.switched:
                head = head.replace(b" /a.mp3 ", b" /b.mp3 ", 1)
        if not_found:
            player.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            player.close()
            return
        try:
            server = socket.create_connection(("127.0.0.1", self.target_port), timeout=5)
            server.sendall(head)
        except OSError:
            player.close()
            return
        link = [player, server, None, 0]
        with self.lock:
            self.links.append(link)
        server.settimeout(0.005)
        queued = b""
        while not self.stopping:
            with self.lock:
                order = link[2]
                stalled = time.monotonic() < link[3]
            if order:
                break
            try:
                piece = server.recv(65536)
                if not piece:
                    break
                queued += piece
            except socket.timeout:
                pass
            except OSError:
                break
            if queued and not stalled:
                try:
                    player.sendall(queued)
                except OSError:
                    break
                queued = b""
        with self.lock:
            self.links.remove(link)
        if link[2] == "reset":
            player.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        player.close()
        server.close()


class Recording:
    """The null sink's monitor, mono float, kept whole with the monotonic time of frame 0."""

    def __init__(self, processes, env):
        self.process = processes.start(
            ["parec", "--device=bench.monitor", "--format=float32le", f"--rate={RATE}", "--channels=1",
             "--raw", "--latency-msec=10"], env, stdout=subprocess.PIPE)
        self.samples = array.array("f")
        self.start = None
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            data = self.process.stdout.read(CHUNK * 4)
            if len(data) < CHUNK * 4:
                return
            now = time.monotonic()
            with self.lock:
                self.samples.frombytes(data)
                start = now - len(self.samples) / RATE
                self.start = start if self.start is None else min(self.start, start)

    def frame_now(self):
        with self.lock:
            return len(self.samples)

    def frames(self, begin, end):
        with self.lock:
            return self.samples[begin:end]


# Each note's frequency against a chunk: sines and cosines of its exact bin.
TABLES = [([math.sin(2 * math.pi * (4 + k) * i / CHUNK) for i in range(CHUNK)],
           [math.cos(2 * math.pi * (4 + k) * i / CHUNK) for i in range(CHUNK)]) for k in range(NOTES)]


def note_levels(chunk):
    """The amplitude of each of the 64 note frequencies in one 10 ms chunk."""
    levels = []
    for sines, cosines in TABLES:
        s = sum(map(operator.mul, chunk, sines))
        c = sum(map(operator.mul, chunk, cosines))
        levels.append(2 * math.hypot(s, c) / CHUNK)
    return levels


def programme_time(mount, k, fraction):
    """The programme time of a note's frequency k, fraction of the way into the note, modulo
    the 16 s after which the order comes round."""
    inverse = pow(STEPS[mount], -1, NOTES)
    n = ((k - FIRST[mount]) * inverse) % NOTES
    return (n + fraction) * NOTE_SECONDS


def read_timeline(samples):
    """Per chunk: None for silence, else (mount, frequency index); with where each note began."""
    chunks = []
    for at in range(0, len(samples) - CHUNK + 1, CHUNK):
        levels = note_levels(samples[at:at + CHUNK])
        k = max(range(NOTES), key=levels.__getitem__)
        chunks.append((k, levels[k], levels) if levels[k] > AUDIBLE else None)
    return chunks


def measure(samples, fault_frame, mount_after):
    """Silence after the fault, programme repeated and skipped, from the notes' boundaries:
    between two boundaries the programme advances as the output does, so the change in their
    offset, less the silence between, is what was repeated (more) or skipped (less)."""
    chunks = read_timeline(samples)
    fault_chunk = fault_frame // CHUNK
    boundaries = []   # (output time, programme time mod 16 s, mount)
    for i in range(1, len(chunks)):
        before, here = chunks[i - 1], chunks[i]
        if not before or not here or before[0] == here[0]:
            continue
        old, new = here[2][before[0]], here[2][here[0]]
        fraction = old / (old + new) if old + new > 0 else 0
        t_out = (i + fraction) * CHUNK / RATE
        for mount in ("a", "b"):
            # A boundary of this mount: the new note follows the old one in its order.
            n_old = programme_time(mount, before[0], 0)
            n_new = programme_time(mount, here[0], 0)
            if abs((n_new - n_old) % (NOTES * NOTE_SECONDS) - NOTE_SECONDS) < 1e-9:
                boundaries.append((t_out, n_new, mount))
    silent = sum(1 for c in chunks[fault_chunk:] if c is None) * CHUNK / RATE
    tail = chunks[-int(3 * RATE / CHUNK):]
    stopped = sum(1 for c in tail if c) < len(tail) / 2
    before = [b for b in boundaries if b[0] < fault_frame / RATE and b[2] == "a"]
    after = [b for b in boundaries if b[0] > fault_frame / RATE + 1 and b[2] == mount_after]
    if stopped or not before or not after:
        return {"silent": silent, "stopped": True}
    period = NOTES * NOTE_SECONDS
    offset_before = (before[-1][0] - before[-1][1])
    offset_after = statistics.median(b[0] - b[1] for b in after[-20:])
    if mount_after != "a":
        return {"silent": silent, "stopped": False, "joined": True}
    # Offsets are known modulo the order's round; the change lies within half of it.
    shift = (offset_after - offset_before + period / 2) % period - period / 2
    return {"silent": silent, "stopped": False, "repeated": max(0.0, shift - silent),
            "skipped": max(0.0, silent - shift)}


def player_command(name, options, url, nobody_home, tcp_server):
    if name == "efirator-play":
        return [options.efirator_play, url]
    if name == "mpv":
        return ["mpv", "--no-video", "--no-config", url]
    if name == "ffplay":
        return ["ffplay", "-nodisp", "-loglevel", "quiet", url]
    return ["runuser", "-u", "nobody", "--", "env", f"HOME={nobody_home}", f"PULSE_SERVER={tcp_server}",
            "cvlc", "--quiet", "--intf", "dummy", "--no-video", "--aout", "pulse", url]


def one_run(processes, recording, relay, command, env, fault, options):
    relay.reset_state()
    start = recording.frame_now()
    player = processes.start(command, env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 15
    first = None
    while first is None and time.monotonic() < deadline:
        time.sleep(0.05)
        now = recording.frame_now()
        for at in range(max(start, now - RATE // 10), now - CHUNK, CHUNK):
            if max(abs(x) for x in recording.frames(at, at + CHUNK)) > AUDIBLE:
                first = at
                break
    if first is None:
        processes.end(player)
        return {"silent": 0, "stopped": True, "never": True}
    while recording.frame_now() < first + options.fault_at * RATE:
        time.sleep(0.01)
    fault_frame = recording.frame_now()
    relay.break_links(fault, FAULT_SECONDS.get(fault, 0))
    while recording.frame_now() < fault_frame + (options.after + FAULT_SECONDS.get(fault, 0)) * RATE:
        time.sleep(0.05)
    end = recording.frame_now()
    processes.end(player)
    time.sleep(0.5)
    # From a few seconds before the fault, so that the programme's place before it is known.
    begin = max(first, fault_frame - 3 * RATE)
    return measure(recording.frames(begin, end), fault_frame - begin, "b" if fault == "encoder" else "a")


def describe(result):
    if result.get("never"):
        return "never sounded"
    if result["stopped"]:
        return f"stops for good ({result['silent']:.1f} s of silence)"
    text = f"{result['silent']:.2f} s silent"
    if result.get("joined"):
        return text + ", joined the new encoder"
    return text + f", {result['repeated']:.2f} s repeated, {result['skipped']:.2f} s skipped"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("efirator_play")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--fault-at", type=float, default=15, help="seconds of playback before the fault")
    parser.add_argument("--after", type=float, default=15, help="seconds of playback after it")
    parser.add_argument("--faults", default=",".join(FAULTS))
    parser.add_argument("--players", default="efirator-play,vlc,mpv,ffplay")
    add_results_option(parser)
    options = parser.parse_args()
    players = options.players.split(",")
    faults = options.faults.split(",")
    for tool in ("pulseaudio", "parec", "icecast2", "ffmpeg", "mpv", "ffplay", "cvlc", "runuser"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed (scripts/install-deps installs it)")
    folder = tempfile.mkdtemp(prefix="efirator-drop-")
    os.chmod(folder, 0o755)
    private = os.path.join(folder, "private")
    os.mkdir(private, 0o700)
    nobody_home = os.path.join(folder, "nobody")
    os.mkdir(nobody_home)
    os.chmod(nobody_home, NOBODY_HOME_MODE)
    env = dict(os.environ, HOME=private, XDG_RUNTIME_DIR=private, PULSE_RUNTIME_PATH=private)
    processes = Processes()
    relay = None
    try:
        tcp_port = free_port()
        server = start_pulse(processes, private, env, tcp_port)
        env.update(PULSE_SERVER=server, PULSE_SINK="bench", SDL_AUDIODRIVER="pulseaudio")
        port = free_port()
        start_icecast(processes, folder, env, port)
        wait_until(lambda: accepting(port), 10, "icecast2 listening")
        for mount in ("a", "b"):
            for _ in range(10):
                source = programme_source(processes, env, port, mount)
                time.sleep(1)
                if source.poll() is None:
                    break
            wait_until(lambda: mount_is_live(f"http://127.0.0.1:{port}/{mount}.mp3"), 20, f"mount {mount} going live")
        time.sleep(5)  # icecast's burst buffer fills as on a station that has been on air
        relay = FaultRelay(free_port(), port)
        url = f"http://127.0.0.1:{relay.port}/a.mp3"
        recording = Recording(processes, env)
        wait_until(lambda: recording.frame_now() > RATE, 10, "the recorder starting")
        results = {(p, f): [] for p in players for f in faults}
        for run in range(options.runs):
            for fault in faults:
                order = players if run % 2 == 0 else list(reversed(players))
                for name in order:
                    command = player_command(name, options, url, nobody_home, f"tcp:127.0.0.1:{tcp_port}")
                    result = one_run(processes, recording, relay, command, env, fault, options)
                    results[(name, fault)].append(result)
                    print(f"run {run + 1} {fault} {name}: {describe(result)}", flush=True)
        print(f"machine: {machine()}; {options.runs} run(s) per player and fault, fault "
              f"{options.fault_at:g} s into playback, {options.after:g} s heard after it")
        print(f"{'fault':<10}" + "".join(f"{p:>50}" for p in players))
        for fault in faults:
            cells = []
            for name in players:
                runs = results[(name, fault)]
                cells.append(describe(runs[len(runs) // 2]) if len(runs) == 1 else
                             " | ".join(describe(r) for r in runs))
            print(f"{fault:<10}" + "".join(f"{c:>50}" for c in cells))
        write_results(options.results, "drop_recovery", options, {
            "players": players, "faults": faults,
            "results": [{"player": p, "fault": f, "runs": results[(p, f)]} for p in players for f in faults]})
    finally:
        if relay:
            relay.stop()
        processes.end_all()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
