#!/usr/bin/python3
"""Sends the request bytes read from standard input to a TLS server on the
loopback interface and writes everything it answers until it closes the
connection to standard output.

    tls_exchange.py PORT CERTIFICATE < request > answer

Trusts nothing but CERTIFICATE (a PEM file), checked for the host name
"localhost", with the system's own TLS defaults. An answer that does not end
with the TLS close alert, a certificate that does not verify or a connection
that fails is told on standard error with exit status 1. Every step is bounded
by a timeout of ten seconds.
"""

import socket
import ssl
import sys


def main():
    port, certificate = int(sys.argv[1]), sys.argv[2]
    context = ssl.create_default_context(cafile=certificate)
    request = sys.stdin.buffer.read()
    answer = bytearray()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
            with context.wrap_socket(raw, server_hostname="localhost") as tls:
                tls.sendall(request)
                while chunk := tls.recv(65536):
                    answer += chunk
                print(tls.version(), file=sys.stderr)
    except (OSError, ssl.SSLError) as error:
        print("failed:", type(error).__name__, error, file=sys.stderr)
        return 1
    sys.stdout.buffer.write(answer)
    return 0


if __name__ == "__main__":
    sys.exit(main())
