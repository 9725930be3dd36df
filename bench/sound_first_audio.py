#!/usr/bin/env python3
"""efirator-play against mpv and ffplay on one local icecast2 MP3 stream, side by side.

Measures, for each player, in alternated runs:
  - the time from launch to the first audible sample on a PulseAudio null sink;
  - CPU time and peak memory (maximum resident set) over a stretch of playback, and with the exit;
  - context switches a second of all the player's threads over that stretch.
Prints medians and efirator-play's ratios to each peer. Everything runs on loopback under a
private PulseAudio server and icecast2 instance of its own, which it ends again by PID.

usage: sound_first_audio.py EFIRATOR_PLAY [--runs N] [--play-seconds S] [--results DIR]
"""
import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import tempfile
import threading
import time
import urllib.request

from bench_common import FrameClock, Processes, add_results_option, fail, read_chunks, write_results

RATE = 44100
AUDIBLE = 0.01           # -40 dBFS: above any dither, far below the tone
CHUNK_FRAMES = 441       # the recorder's reads, 10 ms each
SOURCE_PASSWORD = "bench-source"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    fail(f"{what} did not happen within {seconds} s")


def start_pulse(processes, folder, env):
    socket_path = os.path.join(folder, "pulse-native")
    pulse = processes.start(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr",
         "--load=module-null-sink sink_name=bench rate=44100",
         f"--load=module-native-protocol-unix socket={socket_path} auth-anonymous=1"],
        env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: os.path.exists(socket_path), 10, "PulseAudio start")
    return pulse, f"unix:{socket_path}"


def start_icecast(processes, folder, env, port):
    logs = os.path.join(folder, "icecast-log")
    os.makedirs(logs)
    os.chmod(logs, 0o777)
    config = os.path.join(folder, "icecast.xml")
    with open(config, "w") as out:
        out.write(f"""<icecast>
  <limits><clients>20</clients><sources>2</sources><burst-on-connect>1</burst-on-connect>
    <burst-size>65535</burst-size><source-timeout>10</source-timeout></limits>
  <authentication><source-password>{SOURCE_PASSWORD}</source-password>
    <admin-user>admin</admin-user><admin-password>{SOURCE_PASSWORD}</admin-password></authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>{port}</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <paths><basedir>/usr/share/icecast2</basedir><logdir>{logs}</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>1</loglevel></logging>
  <security><chroot>0</chroot><changeowner><user>nobody</user><group>nogroup</group></changeowner></security>
</icecast>
""")
    return processes.start(["icecast2", "-c", config], env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_source(processes, env, port):
    # A steady tone, so the first audible sample is the first decoded one.
    return processes.start(
        ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi",
         "-i", "sine=frequency=440:sample_rate=44100", "-af", "volume=4", "-ac", "2", "-c:a", "libmp3lame",
         "-b:a", "128k", "-content_type", "audio/mpeg", "-f", "mp3",
         f"icecast://source:{SOURCE_PASSWORD}@127.0.0.1:{port}/radio.mp3"],
        env, stdout=subprocess.DEVNULL)


def accepting(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def mount_is_live(url):
    try:
        with urllib.request.urlopen(url, timeout=2) as response:
            return response.status == 200 and len(response.read(4096)) > 0
    except OSError:
        return False


def start_tone_station(processes, folder):
    """In folder: a PulseAudio server of its own with the bench null sink, and an icecast2 station
    on the air with the steady tone, its burst buffer full as on a station that has been on air.
    The players' environment, the station's port and its URL."""
    os.chmod(folder, 0o755)  # icecast2 reads and logs here after it has dropped to nobody
    # PulseAudio keeps its runtime folder private, so it gets one of its own.
    private = os.path.join(folder, "private")
    os.mkdir(private, 0o700)
    env = dict(os.environ, HOME=private, XDG_RUNTIME_DIR=private, PULSE_RUNTIME_PATH=private)
    _, server = start_pulse(processes, private, env)
    env.update(PULSE_SERVER=server, PULSE_SINK="bench", SDL_AUDIODRIVER="pulseaudio")
    port = free_port()
    start_icecast(processes, folder, env, port)
    wait_until(lambda: accepting(port), 10, "icecast2 listening")
    url = f"http://127.0.0.1:{port}/radio.mp3"
    # icecast2 may refuse a source for a moment after it starts listening.
    for _ in range(10):
        source = start_source(processes, env, port)
        time.sleep(1)
        if source.poll() is None:
            break
    wait_until(lambda: mount_is_live(url), 20, "the icecast2 stream going live")
    time.sleep(5)
    return env, port, url


def icecast_answer_seconds(port):
    """icecast's own answer times: connect, ask, and note when the response head and then the
    first byte of audio arrive. icecast2 serves a new listener from its source loop, one step per
    block it takes from the source, so the audio comes a step or two after the head."""
    start = time.monotonic()
    head_at = None
    with socket.create_connection(("127.0.0.1", port)) as connection:
        connection.sendall(b"GET /radio.mp3 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
        received = b""
        while True:
            piece = connection.recv(4096)
            if not piece:
                break
            if head_at is None:
                head_at = time.monotonic() - start
            received += piece
            head_end = received.find(b"\r\n\r\n")
            if head_end >= 0 and len(received) > head_end + 4:
                break
    return head_at, time.monotonic() - start


class Recorder:
    """Listens to the null sink's monitor and notes when each 10 ms of sound was played."""

    def __init__(self, processes, env):
        self.process = processes.start(
            ["parec", "--device=bench.monitor", "--format=float32le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=10", "--raw"], env, stdout=subprocess.PIPE)
        self.lock = threading.Lock()
        self.frames = 0
        self.clock = FrameClock(RATE)
        self.loud = []       # frame positions of chunks above AUDIBLE, in order
        threading.Thread(target=read_chunks, args=(self.process.stdout, CHUNK_FRAMES, self.take),
                         daemon=True).start()

    def take(self, arrived, samples):
        peak = max(max(samples), -min(samples))
        with self.lock:
            self.frames += CHUNK_FRAMES
            self.clock.note(arrived, self.frames)
            if peak > AUDIBLE:
                self.loud.append(self.frames - CHUNK_FRAMES)

    def now_frame(self):
        with self.lock:
            return self.frames

    def first_loud_time_after(self, frame):
        with self.lock:
            for position in self.loud:
                if position >= frame:
                    return self.clock.time_of(position)
        return None

    def silent_since(self, seconds):
        with self.lock:
            return not self.loud or self.loud[-1] < self.frames - seconds * RATE


def first_sound(processes, recorder, argv, env):
    wait_until(lambda: recorder.silent_since(0.5), 10, "silence before a run")
    frame = recorder.now_frame()
    launched = time.monotonic()
    player = processes.start(argv, env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = launched + 20
    heard = None
    while heard is None and time.monotonic() < deadline:
        time.sleep(0.01)
        heard = recorder.first_loud_time_after(frame)
    processes.end(player)
    if heard is None:
        fail(f"no sound from {' '.join(argv)} within 20 s")
    return heard - launched


def peak_resident_megabytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def context_switches(pid):
    """Voluntary and involuntary context switches of all the process's threads so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def playback_cost(processes, argv, env, seconds):
    """CPU seconds of one run of the given length, and peak resident megabytes: while playing
    (read just before the end signal) and over the whole run with the exit, where the shared
    libraries' exit handlers page in code of their own. Also context switches a second once
    the start is over (from a quarter of the stretch, at most 5 s, to its end): the wake-ups
    of steady playback."""
    player = processes.start(argv, env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    settle = min(5.0, seconds / 4)
    time.sleep(settle)
    switches_from, counted_from = context_switches(player.pid), time.monotonic()
    time.sleep(seconds - settle)
    switches = (context_switches(player.pid) - switches_from) / (time.monotonic() - counted_from)
    playing = peak_resident_megabytes(player.pid)
    player.send_signal(signal.SIGTERM)
    _, _, usage = os.wait4(player.pid, 0)
    player.returncode = 0
    return usage.ru_utime + usage.ru_stime, playing, usage.ru_maxrss / 1024, switches


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("efirator_play")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--play-seconds", type=float, default=60)
    add_results_option(parser)
    options = parser.parse_args()
    for tool in ("pulseaudio", "parec", "icecast2", "ffmpeg", "mpv", "ffplay"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed (scripts/install-deps installs it)")
    if not os.access(options.efirator_play, os.X_OK):
        fail(f"{options.efirator_play} is not an executable: build the efirator-play target first")

    folder = tempfile.mkdtemp(prefix="efirator-bench-")
    processes = Processes()
    try:
        env, port, url = start_tone_station(processes, folder)
        recorder = Recorder(processes, env)
        wait_until(lambda: recorder.now_frame() > RATE, 10, "the recorder starting")

        players = {
            "efirator-play": [options.efirator_play, url],
            "mpv": ["mpv", "--no-video", url],
            "ffplay": ["ffplay", "-nodisp", url],
        }
        starts = {name: [] for name in players}
        costs = {name: [] for name in players}
        floors = []
        for run in range(options.runs):
            floors.append(icecast_answer_seconds(port))
            order = list(players) if run % 2 == 0 else list(reversed(players))
            for name in order:
                starts[name].append(first_sound(processes, recorder, players[name], env))
        for run in range(options.runs):
            order = list(players) if run % 2 == 0 else list(reversed(players))
            for name in order:
                costs[name].append(playback_cost(processes, players[name], env, options.play_seconds))

        print(f"stream: icecast2 on loopback, MP3 128 kbit/s; {options.runs} alternated runs per player; "
              f"playback stretch {options.play_seconds:g} s")
        print(f"network floor: icecast's response head {statistics.median(h for h, _ in floors):.3f} s, "
              f"first audio byte {statistics.median(a for _, a in floors):.3f} s")
        floor = statistics.median(a for _, a in floors)
        print(f"{'player':<15}{'first sound s':>15}{'beyond floor s':>16}{'CPU % of a core':>18}"
              f"{'peak MB':>10}{'with exit':>11}{'switches/s':>12}")
        summary = {}
        for name in players:
            first = statistics.median(starts[name])
            cpu = statistics.median(c for c, _, _, _ in costs[name]) / options.play_seconds * 100
            memory = statistics.median(m for _, m, _, _ in costs[name])
            with_exit = statistics.median(m for _, _, m, _ in costs[name])
            switches = statistics.median(w for _, _, _, w in costs[name])
            summary[name] = (first, cpu, memory, switches)
            print(f"{name:<15}{first:>15.3f}{first - floor:>16.3f}{cpu:>18.2f}{memory:>10.1f}{with_exit:>11.1f}"
                  f"{switches:>12.0f}")
        ours = summary["efirator-play"]
        for peer in ("mpv", "ffplay"):
            theirs = summary[peer]
            print(f"efirator-play / {peer}: first sound {ours[0] / theirs[0]:.2f} x, CPU {ours[1] / theirs[1]:.2f} x, "
                  f"peak memory {ours[2] / theirs[2]:.2f} x, context switches {ours[3] / theirs[3]:.2f} x")
        write_results(options.results, "sound_first_audio", options, {
            "floor_head_s": [h for h, _ in floors], "floor_audio_s": [a for _, a in floors],
            "players": {name: {"first_sound_s": starts[name],
                               "cpu_s": [c for c, _, _, _ in costs[name]],
                               "peak_mb": [m for _, m, _, _ in costs[name]],
                               "peak_with_exit_mb": [m for _, _, m, _ in costs[name]],
                               "switches_per_s": [w for _, _, _, w in costs[name]]}
                        for name in players}})
    finally:
        processes.end_all()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
