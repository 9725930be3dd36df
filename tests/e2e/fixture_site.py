"""A loopback stand-in for the station directory: serves genre pages and playlists from a table
of paths and keeps the exact bytes of every request, in memory and as files, for the test to
check. Runs in threads of the test's own process; stop() ends them."""
import os
import socket
import threading

HEAD_LIMIT = 65536      # bytes of request head we read at most
READ_TIMEOUT = 5        # seconds a client may take to send its request head


def genre_page(stations, encoding="utf-8"):
    """A genre page in the directory's style: one entry line per (title, link), among other
    markup that holds neither the entry marker nor an entry's layout. The player reads its
    bytes as Windows-1251, so Cyrillic titles come in that encoding."""
    entries = "\n".join(
        f'<div class="row"><a class="playbutton clickabletitle" name="{title}" href="{link}" '
        f'title="{title}">{title}</a></div>' for title, link in stations)
    return ("<!DOCTYPE html>\n<html>\n<head>\n<title>Radio stations</title>\n"
            '<link rel="stylesheet" href="/css/site.css" title="site">\n</head>\n<body>\n'
            '<div class="header"><a href="/" title="Home">Home</a></div>\n'
            f'<div class="list">\n{entries}\n</div>\n'
            '<div class="footer"><a class="playbutton" href="/more">More</a></div>\n'
            "</body>\n</html>\n").encode(encoding)


def playlist(stream_url, title):
    return (f"[playlist]\nnumberofentries=1\nFile1={stream_url}\nTitle1={title}\nLength1=-1\n"
            "Version=2\n").encode()


def response(status, content_type, body):
    head = (f"HTTP/1.1 {status}\r\nContent-Type: {content_type}\r\n"
            f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n")
    return head.encode() + body



def read_request_head(connection):
    """The request as far as its head has come: up to its empty line, at most HEAD_LIMIT bytes,
    waiting at most READ_TIMEOUT for each piece; what arrived when the client stalled or left."""
    connection.settimeout(READ_TIMEOUT)
    data = b""
    try:
        while b"\r\n\r\n" not in data and len(data) < HEAD_LIMIT:
            piece = connection.recv(4096)
            if not piece:
                break
            data += piece
    except OSError:
        pass
    return data


def request_path(data):
    """The path of a request line, "" when there is none."""
    parts = data.split(b" ", 2)
    return parts[1].decode(errors="replace") if len(parts) > 2 else ""

class FixtureSite:
    """routes maps a request path to (content type, body); other paths get 404. holds maps a
    path to the seconds its answer is held back after the request has come in; stop() cuts a
    hold short."""

    def __init__(self, routes, record_dir, ports=(80,), holds=None):
        self.routes = routes
        self.record_dir = record_dir
        self.holds = holds or {}
        self.requests = []          # (port, request bytes), in arrival order
        self.answered = []          # the paths answered so far, in order
        self.lock = threading.Lock()
        self.listeners = []
        self.threads = []
        os.makedirs(record_dir, exist_ok=True)
        for port in ports:
            listener = socket.create_server(("127.0.0.1", port), reuse_port=False)
            listener.settimeout(0.2)
            self.listeners.append(listener)
        self.stopping = threading.Event()
        for listener in self.listeners:
            thread = threading.Thread(target=self._accept_loop, args=(listener,), daemon=True)
            thread.start()
            self.threads.append(thread)

    def stop(self):
        self.stopping.set()
        for thread in self.threads:
            thread.join()
        for listener in self.listeners:
            listener.close()

    def requests_to(self, port):
        with self.lock:
            return [data for to, data in self.requests if to == port]

    def _accept_loop(self, listener):
        port = listener.getsockname()[1]
        while not self.stopping.is_set():
            try:
                connection, _ = listener.accept()
            except socket.timeout:
                continue
            with connection:
                self._serve(connection, port)

    def _serve(self, connection, port):
        data = read_request_head(connection)
        with self.lock:
            self.requests.append((port, data))
            number = len(self.requests)
        with open(os.path.join(self.record_dir, f"{number:03d}-port{port}.request"), "wb") as f:
            f.write(data)
        path = request_path(data)
        self.stopping.wait(self.holds.get(path, 0))
        if path in self.routes:
            content_type, body = self.routes[path]
            answer = response("200 OK", content_type, body)
        else:
            answer = response("404 Not Found", "text/html", b"<html>not here</html>\n")
        try:
            connection.sendall(answer)
        except OSError:
            pass
        with self.lock:
            self.answered.append(path)

    def paths_requested(self, port):
        return [request_path(data) for data in self.requests_to(port)]

    def times_answered(self, path):
        with self.lock:
            return self.answered.count(path)
