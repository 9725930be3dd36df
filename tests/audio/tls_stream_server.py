#!/usr/bin/env python3
"""Serves one file over HTTPS on 127.0.0.1 with the given certificate, to every client.

usage: tls_stream_server.py PORT CERTIFICATE KEY FILE CONTENT-TYPE [--seconds S [--burst B]] [--log LOG]

Without --seconds each client gets the whole file as fast as it takes it. With it the file is
S seconds of audio served as a live station does: B seconds of it at once (default 3), then the
rest at real-time pace, so that the stream ends when the server is stopped, not before.
With --log every connection appends a line to LOG: "handshake ok", "handshake failed: REASON",
or "no handshake" for one that closed without a byte, as a probe for the open port does.
"""
import argparse
import http.server
import socket
import ssl
import threading
import time

PACE_STEP_SECONDS = 0.02  # real-time sending goes out in pieces this long
CLIENT_TIMEOUT_SECONDS = 10  # no client holds a thread longer than this without a word

parser = argparse.ArgumentParser()
parser.add_argument("port", type=int)
parser.add_argument("certificate")
parser.add_argument("key")
parser.add_argument("path")
parser.add_argument("content_type")
parser.add_argument("--seconds", type=float, default=0)
parser.add_argument("--burst", type=float, default=3)
parser.add_argument("--log")
arguments = parser.parse_args()
with open(arguments.path, "rb") as body_file:
    body = body_file.read()
log_lock = threading.Lock()


def note(line):
    if not arguments.log:
        return
    with log_lock, open(arguments.log, "a", encoding="utf-8") as log:
        log.write(line + "\n")


def send_body(out):
    if arguments.seconds <= 0:
        out.write(body)
        return
    rate = len(body) / arguments.seconds
    start = time.monotonic()
    sent = 0
    while sent < len(body):
        due = min(len(body), int(rate * (arguments.burst + time.monotonic() - start + PACE_STEP_SECONDS)))
        if due > sent:
            out.write(body[sent:due])
            sent = due
        time.sleep(PACE_STEP_SECONDS)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", arguments.content_type)
        self.end_headers()
        try:
            send_body(self.wfile)
        except OSError:
            pass

    def log_message(self, *_):
        pass


class Server(http.server.ThreadingHTTPServer):
    # The handshake happens on the client's own thread, so that it can be noted one by one and
    # a slow client holds up no other.
    def finish_request(self, request, client_address):
        request.settimeout(CLIENT_TIMEOUT_SECONDS)
        try:
            if not request.recv(1, socket.MSG_PEEK):
                note("no handshake")
                return
            connection = context.wrap_socket(request, server_side=True)
        except OSError as error:
            note(f"handshake failed: {error}")
            return
        note("handshake ok")
        try:
            super().finish_request(connection, client_address)
        finally:
            connection.close()


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(arguments.certificate, arguments.key)
server = Server(("127.0.0.1", arguments.port), Handler)
server.serve_forever()
