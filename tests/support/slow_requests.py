#!/usr/bin/python3
"""Opens COUNT connections to a server on the loopback interface, sends the
same request head on each and then one more byte on each every INTERVAL
milliseconds, as a client that drips its request does, until the server has
closed them all or LIMIT seconds have passed.

    slow_requests.py PORT CERTIFICATE COUNT INTERVAL LIMIT < head

With CERTIFICATE "-" the connections are plain TCP; otherwise TLS, trusting
nothing but CERTIFICATE (a PEM file) for the host name "localhost". Prints
one line per connection, in the order opened:

    closed SECONDS STATUS   the server ended it SECONDS after it was opened,
                            having answered with STATUS ("-" for nothing)
    open                    it was still open at the limit

A connection that cannot be opened is told on standard error with exit
status 1.
"""

import select
import socket
import ssl
import sys
import time


class Client:
    def __init__(self, port, context, head):
        raw = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock = context.wrap_socket(raw, server_hostname="localhost") if context else raw
        self.opened = time.monotonic()
        self.answer = bytearray()
        self.closed_after = None
        self.sock.sendall(head)
        self.sock.setblocking(False)

    def close(self):
        if self.closed_after is None:
            self.closed_after = time.monotonic() - self.opened
        self.sock.close()

    def read(self):
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    self.close()
                    return
                self.answer += chunk
        except (ssl.SSLWantReadError, BlockingIOError):
            return
        except (OSError, ssl.SSLError):
            self.close()

    def drip(self):
        try:
            self.sock.send(b"a")
        except (ssl.SSLWantWriteError, ssl.SSLWantReadError, BlockingIOError):
            pass
        except (OSError, ssl.SSLError):
            self.close()

    def report(self):
        if self.closed_after is None:
            return "open"
        status = bytes(self.answer).split(b"\r\n", 1)[0].decode("latin-1") if self.answer else "-"
        return "closed %.3f %s" % (self.closed_after, status)


def main():
    port, certificate = int(sys.argv[1]), sys.argv[2]
    count, interval, limit = int(sys.argv[3]), int(sys.argv[4]) / 1000.0, float(sys.argv[5])
    head = sys.stdin.buffer.read()
    context = None if certificate == "-" else ssl.create_default_context(cafile=certificate)
    try:
        clients = [Client(port, context, head) for _ in range(count)]
    except (OSError, ssl.SSLError) as error:
        print("failed:", type(error).__name__, error, file=sys.stderr)
        return 1
    end = time.monotonic() + limit
    next_drip = time.monotonic() + interval
    while time.monotonic() < end:
        open_clients = [client for client in clients if client.closed_after is None]
        if not open_clients:
            break
        wait = max(0.0, min(next_drip, end) - time.monotonic())
        readable, _, _ = select.select([client.sock for client in open_clients], [], [], wait)
        for client in open_clients:
            if client.sock in readable or (context and client.sock.pending()):
                client.read()
        if time.monotonic() >= next_drip:
            for client in clients:
                if client.closed_after is None:
                    client.drip()
            next_drip += interval
    for client in clients:
        print(client.report())
    return 0


if __name__ == "__main__":
    sys.exit(main())
