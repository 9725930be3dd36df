#!/usr/bin/env python3
"""Serves one file over HTTPS on 127.0.0.1 with the given certificate, to every client.

usage: tls_stream_server.py PORT CERTIFICATE KEY FILE CONTENT-TYPE
"""
import http.server
import ssl
import sys

port, certificate, key, path, content_type = sys.argv[1:6]
with open(path, "rb") as body_file:
    body = body_file.read()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass

    def log_message(self, *arguments):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
