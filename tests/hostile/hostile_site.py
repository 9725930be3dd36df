"""Loopback servers that misbehave on purpose, for the shipped player: each route of a table
answers with a behaviour (pages too large to hold, one endless line, a drip, streams of noise or
cut off mid-frame, garbage ICY metadata). Large bodies are made piece by piece as they are sent,
so the site never holds them whole either. Every connection is served on a thread of its own;
stop() ends them all, and every wait is bounded, so the site always ends by itself."""
import os
import random
import socket
import subprocess
import threading

from fixture_site import read_request_head, request_path

SEND_PIECE = 65536      # bytes a generated body is sent in
STOP_CHECK = 0.2        # seconds between two looks at stop() while waiting


class Route:
    """What one path answers: the head, then the pieces that body(stop) yields, each sent after
    the pause it comes with (seconds), then the connection either closed at once or held open
    silent until the client closes (as a server that has nothing more to say)."""

    def __init__(self, head, body, hold_open=False):
        self.head = head
        self.body = body
        self.hold_open = hold_open


def http_head(status="200 OK", content_type="text/html", length=None):
    head = f"HTTP/1.1 {status}\r\nContent-Type: {content_type}\r\n"
    if length is not None:
        head += f"Content-Length: {length}\r\n"
    return (head + "Connection: close\r\n\r\n").encode()


def fixed(data):
    """A body sent at once."""
    return lambda stop: iter([(0, data)])


def repeated(prefix, filler, total, suffix=b""):
    """prefix, then filler repeated up to total bytes in all, then suffix; made as it is sent."""
    def body(stop):
        yield 0, prefix
        left = total - len(prefix) - len(suffix)
        block = filler * max(1, SEND_PIECE // len(filler))
        while left > 0 and not stop.is_set():
            piece = block[:left]
            left -= len(piece)
            yield 0, piece
        yield 0, suffix
    return body


def dripped(start, drip, interval):
    """start at once, then the bytes of drip one by one, interval seconds apart."""
    def body(stop):
        yield 0, start
        for byte in drip:
            yield interval, bytes([byte])
    return body


def paced(source, bytes_per_second, burst):
    """A live stream until the client goes: burst bytes at once, then a tenth of a second's
    worth ten times a second, from source(n), which gives the next n bytes."""
    def body(stop):
        step = max(1, bytes_per_second // 10)
        yield 0, source(burst)
        while not stop.is_set():
            yield step / bytes_per_second, source(step)
    return body


def looped(data):
    """source() for paced(): data over and over."""
    position = [0]

    def source(amount):
        out = b""
        while len(out) < amount:
            take = data[position[0]:position[0] + amount - len(out)]
            out += take
            position[0] = (position[0] + len(take)) % len(data)
        return out
    return source


class HostileSite:
    """routes maps a request path to a Route; other paths get 404. Listens on each port of
    ports on 127.0.0.1 and keeps the paths asked for, in order."""

    def __init__(self, routes, ports):
        self.routes = routes
        self.requests = []          # paths, in arrival order
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.threads = []
        self.listeners = [socket.create_server(("127.0.0.1", port)) for port in ports]
        for listener in self.listeners:
            listener.settimeout(STOP_CHECK)
            self._start(self._accept_loop, listener)

    def stop(self):
        self.stopping.set()
        for thread in list(self.threads):
            thread.join()
        for listener in self.listeners:
            listener.close()

    def paths_requested(self):
        with self.lock:
            return list(self.requests)

    def _start(self, target, *args):
        thread = threading.Thread(target=target, args=args, daemon=True)
        with self.lock:
            self.threads.append(thread)
        thread.start()

    def _accept_loop(self, listener):
        while not self.stopping.is_set():
            try:
                connection, _ = listener.accept()
            except socket.timeout:
                continue
            self._start(self._serve, connection)

    def _serve(self, connection):
        with connection:
            path = request_path(read_request_head(connection))
            if not path:
                return
            with self.lock:
                self.requests.append(path)
            route = self.routes.get(path)
            if route is None:
                route = Route(http_head("404 Not Found", length=10), fixed(b"not here\r\n"))
            try:
                connection.sendall(route.head)
                for pause, piece in route.body(self.stopping):
                    if pause and self.stopping.wait(pause):
                        return
                    connection.sendall(piece)
                if route.hold_open:
                    self._wait_for_close(connection)
            except OSError:
                pass


    def _wait_for_close(self, connection):
        connection.settimeout(STOP_CHECK)
        while not self.stopping.is_set():
            try:
                if not connection.recv(4096):
                    return
            except socket.timeout:
                continue


def make_tone_mp3(folder, seconds=6, frequency=440):
    """An MP3 of a sine tone, 128 kbit/s, made with ffmpeg; returns its bytes."""
    path = os.path.join(folder, f"tone{frequency}.mp3")
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", f"sine=frequency={frequency}:duration={seconds}",
                    "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k", path],
                   check=True, timeout=60)
    with open(path, "rb") as f:
        return f.read()


def icy_with_garbage_metadata(audio, metaint, seed=7):
    """source() for paced(): audio over and over, with a metadata block of random length and
    random bytes after every metaint bytes of it."""
    generator = random.Random(seed)
    audio_source = looped(audio)
    state = {"until_meta": metaint}

    def source(amount):
        out = b""
        while len(out) < amount:
            take = min(amount - len(out), state["until_meta"])
            out += audio_source(take)
            state["until_meta"] -= take
            if state["until_meta"] == 0:
                length = generator.randrange(256)
                out += bytes([length]) + generator.randbytes(16 * length)
                state["until_meta"] = metaint
        return out
    return source


def random_bytes(seed=11):
    """source() for paced(): noise that no decoder can make sense of for long."""
    generator = random.Random(seed)
    return lambda amount: generator.randbytes(amount)

