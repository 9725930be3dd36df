#!/usr/bin/env python3
"""efirator-download against curl on one loopback HTTP server, side by side.

Measures, for each client, in alternated runs:
  - wall time and throughput of a 200 MB body sent with a Content-Length, the same body ended
    by the server closing the connection, and the same body in 16 KB chunks;
  - time per download of a 1 MB page fetched 50 times in a row (a genre page or playlist is
    100 KB to a few MB, so the cost of starting and connecting shows), and of the start-up
    alone: a download refused at once by a port where nothing listens;
  - CPU time (user + system) of every download, from wait4, and peak resident memory, from GNU
    time in one more download per case, client and run.
Every download is checked against the body it was sent. The server is a thread of this script
that sends prepared files with sendfile(); curl writing to /dev/null shows how fast it can be.
Bodies and downloads lie in one folder on tmpfs. MB here is 2^20 bytes.

usage: download_throughput.py EFIRATOR_DOWNLOAD [--runs N] [--pages N]
"""
import argparse
import hashlib
import os
import shutil
import socket
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from bench_common import Processes, fail, machine

MB = 1 << 20
BIG_SIZE = 200 * MB
PAGE_SIZE = 1 * MB
CHUNK = 16 * 1024
DOWNLOAD_LIMIT = 60  # seconds; a download still running then has hung
BIG_CASES = ("length", "close", "chunked")


class Bodies:
    """The files the server sends: each route's response head and the file behind it."""

    def __init__(self, folder):
        big = os.path.join(folder, "body-big")
        page = os.path.join(folder, "body-page")
        chunked = os.path.join(folder, "body-chunked")
        for path, size in ((big, BIG_SIZE), (page, PAGE_SIZE)):
            with open(path, "wb") as out:
                for _ in range(size // MB):
                    out.write(os.urandom(MB))
        # The chunked framing is written out once, so sending it costs the server no more
        # than sending the plain body.
        with open(big, "rb") as source, open(chunked, "wb") as out:
            while data := source.read(CHUNK):
                out.write(b"%x\r\n%b\r\n" % (len(data), data))
            out.write(b"0\r\n\r\n")
        self.digests = {path: digest(path) for path in (big, page)}
        # Per path: the response head, the file sent behind it, the body a download must store.
        ok = b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
        self.routes = {
            "/length": (ok + b"Content-Length: %d\r\n\r\n" % BIG_SIZE, big, big),
            "/close": (ok + b"\r\n", big, big),
            "/chunked": (ok + b"Transfer-Encoding: chunked\r\n\r\n", chunked, big),
            "/page": (ok + b"Content-Length: %d\r\n\r\n" % PAGE_SIZE, page, page),
        }

    def expected(self, route):
        """The plain body a download of the route must store, and its digest."""
        plain = self.routes[route][2]
        return os.path.getsize(plain), self.digests[plain]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha1").hexdigest()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, bodies):
        self.bodies = bodies
        super().__init__(("127.0.0.1", 0), Handler)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        request = b""
        while b"\r\n\r\n" not in request:
            piece = self.request.recv(4096)
            if not piece:
                return
            request += piece
        head, sent, _ = self.server.bodies.routes[request.split(b" ", 2)[1].decode()]
        self.request.sendall(head)
        with open(sent, "rb") as body:
            self.request.sendfile(body)
        self.request.shutdown(socket.SHUT_WR)


def run_once(processes, argv):
    """Wall seconds, CPU seconds (user + system), exit status and output of one child."""
    began = time.monotonic()
    child = processes.start(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    watchdog = threading.Timer(DOWNLOAD_LIMIT, child.kill)
    watchdog.start()
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - began
    watchdog.cancel()
    child.returncode = os.waitstatus_to_exitcode(status)
    child.stdout.close()
    if wall >= DOWNLOAD_LIMIT:
        fail(f"{' '.join(argv)} was still running after {DOWNLOAD_LIMIT} s")
    return wall, usage.ru_utime + usage.ru_stime, child.returncode, output


def peak_run(processes, gnu_time, argv, report):
    """Peak resident MB, exit status and output of one child, from GNU time. A child of this
    script starts its maximum resident set from the script's own (15 to 20 MB: exec keeps the
    high-water mark of the memory it replaces), so GNU time forks it from a process of 1 MB."""
    _, _, status, output = run_once(processes, [gnu_time, "-f", "%M", "-o", report, *argv])
    with open(report) as lines:
        peak = int(lines.read().split()[-1]) / 1024
    os.remove(report)
    return peak, status, output


def check(bodies, name, argv, route, path, status, output):
    """Fails unless the client said it succeeded and the stored file is the body; then removes it."""
    said = output.decode(errors="replace").strip()
    if status != 0 or (name == "efirator-download" and said != "true"):
        fail(f"{' '.join(argv)} failed (exit {status}): {said}")
    size, expected = bodies.expected(route)
    stored = os.path.getsize(path) if os.path.exists(path) else 0
    if stored != size:
        fail(f"{name} stored {stored} bytes of {route}, the body has {size}")
    if digest(path) != expected:
        fail(f"{name} stored {size} bytes of {route}, but not the body's")
    os.remove(path)


def server_floor(processes, base, route):
    """Seconds curl takes to read the body into /dev/null: what the server can give."""
    wall, _, status, output = run_once(processes, ["curl", "-s", "-S", "-o", "/dev/null", base + route])
    if status != 0:
        fail(f"curl into /dev/null failed (exit {status}): {output.decode(errors='replace')}")
    return wall


def curl_version():
    return subprocess.run(["curl", "--version"], capture_output=True, text=True).stdout.split()[1]


def file_system(folder):
    """The type of the file system holding folder, from the longest mount point above it."""
    best, kind = "", "unknown"
    with open("/proc/mounts") as mounts:
        for line in mounts:
            fields = line.split()
            point = fields[1]
            if (folder == point or folder.startswith(point.rstrip("/") + "/")) and len(point) > len(best):
                best, kind = point, fields[2]
    return kind


class Downloads:
    """Checked downloads by either client of the server's routes."""

    def __init__(self, processes, bodies, gnu_time, folder, efirator_download, base):
        self.processes, self.bodies, self.gnu_time = processes, bodies, gnu_time
        self.target = os.path.join(folder, "download")
        self.report = os.path.join(folder, "peak")
        self.commands = {
            "efirator-download": lambda url: [efirator_download, url, self.target],
            "curl": lambda url: ["curl", "-s", "-S", "-o", self.target, url],
        }
        self.base = base
        # The start-up alone: a download from a port where nothing listens, refused at once.
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.refused = f"http://127.0.0.1:{probe.getsockname()[1]}/page"

    def argv(self, name, route):
        return self.commands[name](self.base + route)

    def timed(self, name, route):
        """(wall s, CPU s) of one download."""
        argv = self.argv(name, route)
        wall, cpu, status, output = run_once(self.processes, argv)
        check(self.bodies, name, argv, route, self.target, status, output)
        return wall, cpu

    def peak(self, name, route):
        """Peak resident MB of one download."""
        argv = self.argv(name, route)
        peak, status, output = peak_run(self.processes, self.gnu_time, argv, self.report)
        check(self.bodies, name, argv, route, self.target, status, output)
        return peak


def alternated(run, names):
    return names if run % 2 == 0 else list(reversed(names))


def measure(downloads, options, names):
    """Per case and client: walls, CPU times and peaks, run by run; the server floors; and the
    start-up alone. For the page a run's wall is the mean of its downloads."""
    results = {case: {name: {"wall": [], "cpu": [], "peak": []} for name in names}
               for case in (*BIG_CASES, "page")}
    floors = {case: [] for case in BIG_CASES}
    starts = {name: [] for name in names}
    for run in range(options.runs):
        for case in BIG_CASES:
            route = "/" + case
            floors[case].append(server_floor(downloads.processes, downloads.base, route))
            for name in alternated(run, names):
                wall, cpu = downloads.timed(name, route)
                results[case][name]["wall"].append(wall)
                results[case][name]["cpu"].append(cpu)
            for name in alternated(run, names):
                results[case][name]["peak"].append(downloads.peak(name, route))
        for name in alternated(run, names):
            page = results["page"][name]
            walls = []
            for _ in range(options.pages):
                wall, cpu = downloads.timed(name, "/page")
                walls.append(wall)
                page["cpu"].append(cpu)
            page["wall"].append(statistics.mean(walls))
            page["peak"].append(downloads.peak(name, "/page"))
            starts[name].append(statistics.mean(run_once(downloads.processes, downloads.commands[name](downloads.refused))[0]
                                                for _ in range(options.pages)))
        print(f"run {run + 1}: " + ", ".join(
            f"{case} {name} {BIG_SIZE / MB / results[case][name]['wall'][-1]:.0f} MB/s"
            for case in BIG_CASES for name in names) + ", page " + ", ".join(
            f"{name} {results['page'][name]['wall'][-1] * 1000:.2f} ms" for name in names), flush=True)
    return results, floors, starts


def report(options, folder, names, results, floors, starts):
    median = statistics.median
    print()
    print(f"command: {' '.join(sys.argv)}")
    print(f"machine: {machine()}; curl {curl_version()}")
    print(f"server: sendfile() from tmpfs on 127.0.0.1; bodies and downloads in {folder} "
          f"({file_system(folder)}); {options.runs} alternated runs per client")
    summary = {case: {name: {key: median(values) for key, values in figures.items()}
                      for name, figures in by_client.items()} for case, by_client in results.items()}
    labels = {"length": "Content-Length", "close": "ended by close", "chunked": "chunked 16 KB"}
    print(f"{'200 MB body':<17}{'client':<19}{'wall s':>8}{'MB/s':>8}{'CPU s':>8}{'peak MB':>9}")
    for case in BIG_CASES:
        for name in names:
            figures = summary[case][name]
            print(f"{labels[case]:<17}{name:<19}{figures['wall']:>8.3f}{BIG_SIZE / MB / figures['wall']:>8.0f}"
                  f"{figures['cpu']:>8.3f}{figures['peak']:>9.1f}")
        floor = median(floors[case])
        print(f"{'':<17}{'curl -o /dev/null':<19}{floor:>8.3f}{BIG_SIZE / MB / floor:>8.0f}")
    print(f"{'1 MB page':<17}{'client':<19}{'ms each':>8}{'start ms':>9}{'rest ms':>8}{'CPU ms':>8}"
          f"{'peak MB':>9}")
    for name in names:
        figures = summary["page"][name]
        start = median(starts[name])
        print(f"{f'{options.pages} per run':<17}{name:<19}{figures['wall'] * 1000:>8.2f}{start * 1000:>9.2f}"
              f"{(figures['wall'] - start) * 1000:>8.2f}{figures['cpu'] * 1000:>8.2f}{figures['peak']:>9.1f}")
    for case in (*BIG_CASES, "page"):
        ours, theirs = summary[case]["efirator-download"], summary[case]["curl"]
        ratio = ours["wall"] / theirs["wall"]
        what = (f"time per download {ratio:.2f} x" if case == "page"
                else f"wall time {ratio:.2f} x (throughput {1 / ratio:.2f} x)")
        print(f"efirator-download / curl, {case}: {what}, CPU {ours['cpu'] / theirs['cpu']:.2f} x, "
              f"peak memory {ours['peak'] / theirs['peak']:.2f} x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("efirator_download")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pages", type=int, default=50, help="downloads of the 1 MB page per run")
    options = parser.parse_args()
    if not shutil.which("curl"):
        fail("curl is not installed (apt-get install -y curl)")
    gnu_time = shutil.which("time")
    if not gnu_time or b"GNU" not in subprocess.run([gnu_time, "--version"], capture_output=True).stdout:
        fail("GNU time is not installed (apt-get install -y time): it gives each download's peak memory")
    if not os.access(options.efirator_download, os.X_OK):
        fail(f"{options.efirator_download} is not an executable: build the efirator-download target first")

    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    folder = tempfile.mkdtemp(prefix="efirator-bench-dl-", dir=shm)
    processes = Processes()
    server = None
    try:
        bodies = Bodies(folder)
        server = Server(bodies)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        downloads = Downloads(processes, bodies, gnu_time, folder, options.efirator_download,
                              f"http://127.0.0.1:{server.server_address[1]}")
        names = list(downloads.commands)
        report(options, folder, names, *measure(downloads, options, names))
    finally:
        processes.end_all()
        if server is not None:
            server.shutdown()
            server.server_close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
