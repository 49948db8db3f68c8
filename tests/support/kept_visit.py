#!/usr/bin/python3
"""A browser's visit to the HTTPS listener with Python's HTTP/1.1 client,
which keeps its connection for the next request while the server lets it:
the login page and its logo, logging in, the main menu and its logo, a
menu's page.

    kept_visit.py PORT CERTIFICATE USER PASSWORD [close]

With "close" every request says "Connection: close". Writes one line per
request to standard output: the answer's status line, then a tab and the
local port of the connection the request went over, so that requests on one
connection share a port. Trusts nothing but CERTIFICATE for "localhost". A
failure is told on standard error with exit status 1; every step is bounded
by a timeout of ten seconds.
"""

import http.client
import re
import ssl
import sys
import urllib.parse


def main():
    port, certificate, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    close = sys.argv[5:] == ["close"]
    context = ssl.create_default_context(cafile=certificate)
    connection = http.client.HTTPSConnection("localhost", port, context=context, timeout=10)
    cookie = ""
    lines = []

    def fetch(method, path, body=None):
        nonlocal cookie
        headers = {"User-Agent": "Browser/3.0", "Accept": "text/html,*/*;q=0.8"}
        if cookie:
            headers["Cookie"] = "CorvaneSession=" + cookie
        if close:
            headers["Connection"] = "close"
        if body is not None:
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        connection.request(method, path, body=body, headers=headers)
        # Taken before the answer is read: after an answer that ends the
        # connection the client lets go of its socket.
        local_port = connection.sock.getsockname()[1]
        response = connection.getresponse()
        data = response.read()
        set_cookie = response.getheader("Set-Cookie") or ""
        found = re.match(r"CorvaneSession=([^;]*)", set_cookie)
        if found:
            cookie = found.group(1)
        version = "HTTP/1.1" if response.version == 11 else "HTTP/1.0"
        lines.append(f"{version} {response.status} {response.reason}\t{local_port}")
        return data

    try:
        page = fetch("GET", "/")
        token = re.search(rb'name="FormToken" value="([0-9a-f]+)"', page)
        if token is None:
            raise ValueError("no form token on the login page")
        fetch("GET", "/Images/Logo.png")
        form = {"FormToken": token.group(1).decode(), "Username": user, "Password": password}
        fetch("POST", "/Login/", urllib.parse.urlencode(form))
        fetch("GET", "/")
        fetch("GET", "/Images/Logo.png")
        fetch("GET", "/Sample/")
    except (OSError, ssl.SSLError, http.client.HTTPException, ValueError) as error:
        print("failed:", type(error).__name__, error, file=sys.stderr)
        return 1
    finally:
        connection.close()
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
