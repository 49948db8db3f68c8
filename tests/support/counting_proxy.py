#!/usr/bin/env python3
"""A TCP relay on loopback that counts what reaches the server: the
connections it accepts and, of those, the ones that open with a TLS
ClientHello. It relays LISTEN_PORT to TARGET_PORT until its standard input
closes (or LIMIT seconds pass), then prints "connections N handshakes H".

    counting_proxy.py LISTEN_PORT TARGET_PORT LIMIT
"""
import selectors
import socket
import sys
import time


def main():
    listen_port, target_port, limit = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", listen_port))
    server.listen(64)
    server.setblocking(False)
    selector = selectors.DefaultSelector()
    selector.register(server, selectors.EVENT_READ, "accept")
    selector.register(sys.stdin, selectors.EVENT_READ, "stdin")
    peers = {}
    first_bytes = {}
    connections = handshakes = 0
    deadline = time.monotonic() + limit
    print("listening", flush=True)
    while time.monotonic() < deadline:
        for key, _ in selector.select(timeout=0.2):
            if key.data == "stdin":
                if not sys.stdin.readline():
                    deadline = 0
                continue
            if key.data == "accept":
                client, _ = server.accept()
                upstream = socket.create_connection(("127.0.0.1", target_port))
                connections += 1
                for one, other in ((client, upstream), (upstream, client)):
                    peers[one] = other
                    selector.register(one, selectors.EVENT_READ, "relay")
                first_bytes[client] = b""
                continue
            source = key.fileobj
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            if source in first_bytes and len(first_bytes[source]) < 6:
                first_bytes[source] += data[:6]
                head = first_bytes[source]
                # A TLS handshake record (22) whose first message is a ClientHello (1).
                if len(head) >= 6:
                    handshakes += head[0] == 22 and head[5] == 1
            if not data:
                for end in (source, peers.get(source)):
                    if end is not None and end in peers:
                        selector.unregister(end)
                        peers.pop(end)
                        end.close()
                continue
            peers[source].sendall(data)
    print("connections", connections, "handshakes", handshakes, flush=True)


main()
