"""What the benchmarks share: failing with a clear word, the programs they start (ended again by
PID), the machine they ran on, a recording's chunks and their times, and a run inside an
end-to-end session."""
import array
import os
import platform
import signal
import subprocess
import sys
import time


def fail(message):
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    print(f"{name}: {message}", file=sys.stderr)
    sys.exit(1)


class Processes:
    """Every program a benchmark starts, ended again by PID."""

    def __init__(self):
        self.started = []

    def start(self, argv, env=None, **options):
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, **options)
        self.started.append(process)
        return process

    def end(self, process):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=3)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def end_all(self):
        for process in reversed(self.started):
            self.end(process)


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"{os.cpu_count()} cores, {model}, {platform.system()} {platform.release()}"


def read_chunks(stream, frames, on_chunk):
    """Reads a recorder's raw mono float output in chunks of frames until it ends, handing
    on_chunk the monotonic time each arrived and its samples."""
    size = frames * 4
    while True:
        data = stream.read(size)
        if len(data) < size:
            return
        on_chunk(time.monotonic(), array.array("f", data))


class FrameClock:
    """The monotonic time of a recording's frame 0: the earliest arrival of a chunk less its
    position, so that the recorder's delivery jitter drops out."""

    def __init__(self, rate):
        self.rate = rate
        self.start = None

    def note(self, arrived, frames_through):
        start = arrived - frames_through / self.rate
        self.start = start if self.start is None else min(self.start, start)

    def time_of(self, frame):
        return self.start + frame / self.rate


def run_in_session(name, body, args):
    """Runs body(session, args) in an end-to-end session of tests/e2e, which ends whatever it
    started; on a failure its logs are kept and the benchmark fails with where they are."""
    from harness import Session, TestFailure
    session = Session(name)
    failure = None
    try:
        body(session, args)
    except TestFailure as failed:
        failure = failed
    finally:
        session.close(keep_temp=failure is not None)
    if failure:
        fail(f"{failure} (logs kept in {session.temp})")
