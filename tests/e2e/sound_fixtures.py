"""Real sound on loopback for the player: an icecast2 server with ffmpeg sending a sine tone to
each mount, a PulseAudio daemon of the test's own with a null sink, and a recording of that
sink's monitor with a way to read the tones in it. Everything is started through a Session,
which ends it."""
import array
import math
import os
import socket
import subprocess

from harness import TestFailure, wait_until

ICECAST_PORT = 8000
SOURCE_PASSWORD = "e2e-source"
SINK = "e2e"
RATE = 44100                  # Hz, of the recording (mono, 16-bit)
START_TIMEOUT = 10            # seconds for a server to answer
ANALYSIS_SECONDS = 0.4        # a whole number of cycles of every tone the tests use
MIN_AMPLITUDE = 0.005         # below this a tone counts as not heard (full scale 1.0)


def icecast_config(folder):
    return f"""<icecast>
  <limits><sources>4</sources><clients>16</clients><burst-size>16384</burst-size></limits>
  <authentication>
    <source-password>{SOURCE_PASSWORD}</source-password>
    <admin-user>admin</admin-user><admin-password>{SOURCE_PASSWORD}</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>{ICECAST_PORT}</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>0</fileserve>
  <paths>
    <basedir>{folder}</basedir><logdir>{folder}</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>
</icecast>
"""


def start_icecast(session, tones):
    """icecast2 on 127.0.0.1:8000 with one mount per (mount path, frequency in Hz), each fed an
    MP3 128k sine tone by ffmpeg at real-time pace. Returns once every mount streams.

    icecast2 will not run as root, so it runs in a user namespace of its own as an unprivileged
    user; the network namespace stays the test's."""
    folder = session.path("icecast")
    os.makedirs(folder)
    os.chmod(folder, 0o777)
    config = os.path.join(folder, "icecast.xml")
    with open(config, "w") as f:
        f.write(icecast_config(folder))
    session.spawn(["unshare", "--user", "--map-user=65534", "--map-group=65534",
                   "icecast2", "-c", config], "icecast")
    wait_until("icecast2 to listen", lambda: port_answers(ICECAST_PORT), START_TIMEOUT)
    for mount, frequency in tones:
        session.spawn(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re",
                       "-f", "lavfi", "-i", f"sine=frequency={frequency}:sample_rate={RATE}",
                       "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k",
                       "-content_type", "audio/mpeg", "-f", "mp3",
                       f"icecast://source:{SOURCE_PASSWORD}@127.0.0.1:{ICECAST_PORT}{mount}"],
                      "ffmpeg" + mount.replace("/", "-"))
    for mount, _ in tones:
        wait_until(f"icecast2 to stream {mount}", lambda: mount_streams(mount), START_TIMEOUT)


def port_answers(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def mount_streams(mount):
    """True when a listener of the mount gets a 200 and audio bytes."""
    try:
        with socket.create_connection(("127.0.0.1", ICECAST_PORT), timeout=2) as connection:
            connection.sendall(f"GET {mount} HTTP/1.0\r\n\r\n".encode())
            data = b""
            while len(data) < 8192:
                piece = connection.recv(8192)
                if not piece:
                    break
                data += piece
            return data.startswith(b"HTTP/1.0 200") and len(data) >= 8192
    except OSError:
        return False


def start_pulse(session):
    """A PulseAudio daemon with only a null sink and a native socket in the temp folder; its
    server string, for PULSE_SERVER. Root may run it in user mode (it only warns)."""
    home = session.path("pulse-home")
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    socket_path = os.path.join(home, "native")
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
               PULSE_RUNTIME_PATH=os.path.join(home, "runtime"),
               PULSE_STATE_PATH=os.path.join(home, "state"))
    env.pop("PULSE_SERVER", None)
    session.spawn(["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--disallow-exit",
                   "--use-pid-file=no", "--log-target=stderr", "--log-level=error",
                   "-L", f"module-null-sink sink_name={SINK} rate={RATE} channels=2",
                   "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket_path}"],
                  "pulseaudio", env=env)
    server = "unix:" + socket_path

    def answers():
        return subprocess.run(["pactl", "-s", server, "info"], capture_output=True,
                              timeout=5, env=client_env(server)).returncode == 0

    wait_until("PulseAudio to answer", answers, START_TIMEOUT)
    return server


def client_env(server):
    """The environment of a client of the server from start_pulse: its cookie goes into the
    server's folder rather than into the home folder."""
    folder = os.path.dirname(server.removeprefix("unix:"))
    return dict(os.environ, PULSE_COOKIE=os.path.join(folder, "cookie"))


def playback_streams(server):
    """How many playback streams (sink inputs) the sound server holds."""
    listed = subprocess.run(["pactl", "-s", server, "list", "short", "sink-inputs"],
                            capture_output=True, timeout=5, check=True, env=client_env(server))
    return len(listed.stdout.splitlines())


class Recording:
    """The null sink's monitor, recorded as mono 16-bit samples into a file from now on."""

    def __init__(self, session, server):
        self.path = session.path("monitor.raw")
        session.spawn(["parec", "-s", server, f"--device={SINK}.monitor", "--format=s16le",
                       f"--rate={RATE}", "--channels=1", "--raw", "--latency-msec=20"],
                      "parec", output_path=self.path, env=client_env(server))

    def last_samples(self, seconds=ANALYSIS_SECONDS):
        """The most recent samples, scaled to -1..1; fewer when the recording is younger."""
        count = int(seconds * RATE)
        with open(self.path, "rb") as f:
            f.seek(0, os.SEEK_END)
            size = f.tell() // 2 * 2
            f.seek(max(0, size - 2 * count))
            data = f.read(min(size, 2 * count))
        samples = array.array("h")
        samples.frombytes(data)
        return [s / 32768 for s in samples]

    def last_two_windows(self):
        """The samples of the last two analysis windows, the earlier first; shorter lists when
        the recording is younger."""
        samples = self.last_samples(2 * ANALYSIS_SECONDS)
        middle = max(0, len(samples) - int(ANALYSIS_SECONDS * RATE))
        return samples[:middle], samples[middle:]


def tone_amplitude(samples, frequency):
    """Goertzel: the amplitude of one frequency over a whole number of its cycles."""
    if len(samples) < RATE * ANALYSIS_SECONDS:
        return 0.0
    coefficient = 2 * math.cos(2 * math.pi * frequency / RATE)
    previous = before = 0.0
    for sample in samples:
        previous, before = sample + coefficient * previous - before, previous
    power = previous * previous + before * before - coefficient * previous * before
    return 2 * math.sqrt(max(power, 0.0)) / len(samples)


def wait_for_tone(recording, frequency, other, timeout, what, expected=None):
    """Waits until the recording holds the tone, with the other frequency at most at a hundredth
    of it, and returns its amplitude: steady, that is within 5 % of the amplitude in the window
    before (so that a level on its way from one volume to the next does not count), above
    MIN_AMPLITUDE and, when expected is given, within 10 % of expected."""
    heard = []

    def probe():
        earlier, latest = recording.last_two_windows()
        level, before = tone_amplitude(latest, frequency), tone_amplitude(earlier, frequency)
        stray = tone_amplitude(latest, other)
        heard.append((level, before, stray))
        if stray > level / 100 or level <= MIN_AMPLITUDE or abs(level - before) > 0.05 * level:
            return None
        if expected is not None and abs(level - expected) > 0.1 * expected:
            return None
        return level

    try:
        return wait_until(what, probe, timeout)
    except TestFailure as failure:
        level, before, stray = heard[-1] if heard else (0.0, 0.0, 0.0)
        wanted = f"{expected:.4f}" if expected is not None else "a steady tone"
        raise TestFailure(f"{failure}: last heard {frequency} Hz at {level:.4f} ({before:.4f} in "
                          f"the {ANALYSIS_SECONDS} s before) and {other} Hz at {stray:.4f}, "
                          f"expected {wanted}, steady, and next to nothing of {other} Hz")
