"""What the benchmarks share: failing with a clear word, the programs they start (ended again by
PID), the machine they ran on, the result file each run writes, a recording's chunks and their
times, and a run inside an end-to-end session."""
import array
import datetime
import json
import os
import platform
import signal
import socket
import subprocess
import sys
import threading
import time

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESULTS_FOLDER = os.path.join(SOURCE_ROOT, "bench", "results")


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


def add_results_option(parser):
    parser.add_argument("--results", default=RESULTS_FOLDER, metavar="DIR",
                        help="folder for this run's result file (default bench/results)")


def source_commit():
    done = subprocess.run(["git", "-C", SOURCE_ROOT, "describe", "--always", "--dirty"],
                          capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else "unknown"


def write_results(folder, benchmark, options, figures):
    """Writes one run's measured figures as BENCHMARK-YYYYMMDD-HHMMSS.json in folder, with what
    it ran on and with which options, for bench/plot.py to draw; returns the file's path."""
    now = datetime.datetime.now()
    record = {"benchmark": benchmark, "written": now.isoformat(timespec="seconds"),
              "commit": source_commit(), "machine": machine(),
              "load_average": round(os.getloadavg()[0], 1),
              "options": {k: v for k, v in vars(options).items() if k != "results"},
              "figures": figures}
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"{benchmark}-{now:%Y%m%d-%H%M%S}.json")
    with open(path, "w") as out:
        json.dump(record, out, indent=1)
        out.write("\n")
    print(f"results written to {path}")
    return path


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


class StampingRelay:
    """A loopback TCP relay in front of a server that notes, per connection, when it was
    accepted, when the server's first byte came, when the server's first byte after its
    response head came (the first byte of the body) and when the server closed. Bytes pass
    through unchanged with TCP_NODELAY both ways, so the relay adds well under a millisecond."""

    def __init__(self, listen_port, target_port):
        self.target_port = target_port
        self.listener = socket.create_server(("127.0.0.1", listen_port))
        self.listener.settimeout(0.2)
        self.lock = threading.Lock()
        self.connections = []    # dicts: accepted, head, body, closed (monotonic s), in order
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._accept_loop, daemon=True)
        self.thread.start()

    def stop(self):
        self.stopping.set()
        self.thread.join()
        self.listener.close()

    def since(self, moment):
        """The connections accepted at or after moment, oldest first."""
        with self.lock:
            return [dict(c) for c in self.connections if c["accepted"] >= moment]

    def _accept_loop(self):
        while not self.stopping.is_set():
            try:
                client, _ = self.listener.accept()
            except socket.timeout:
                continue
            stamps = {"accepted": time.monotonic(), "head": None, "body": None, "closed": None}
            with self.lock:
                self.connections.append(stamps)
            threading.Thread(target=self._relay, args=(client, stamps), daemon=True).start()

    def _relay(self, client, stamps):
        try:
            server = socket.create_connection(("127.0.0.1", self.target_port), timeout=5)
        except OSError:
            client.close()
            return
        for end in (client, server):
            end.settimeout(None)
            end.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=self._pass, args=(client, server), daemon=True).start()
        head = b""
        try:
            while not self.stopping.is_set():
                piece = server.recv(65536)
                if not piece:
                    break
                now = time.monotonic()
                with self.lock:
                    if stamps["head"] is None:
                        stamps["head"] = now
                    if stamps["body"] is None:
                        head += piece
                        end = head.find(b"\r\n\r\n")
                        if 0 <= end and end + 4 < len(head):
                            stamps["body"] = now
                client.sendall(piece)
        except OSError:
            pass
        with self.lock:
            stamps["closed"] = time.monotonic()
        for end in (client, server):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            end.close()

    @staticmethod
    def _pass(source, target):
        try:
            while True:
                piece = source.recv(65536)
                if not piece:
                    break
                target.sendall(piece)
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass
