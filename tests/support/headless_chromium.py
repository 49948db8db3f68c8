#!/usr/bin/python3
"""Drives a headless Chromium through a list of steps, as a person at a
phone's browser would, and tells what the browser got.

    headless_chromium.py --trust CERTIFICATE --out FOLDER [--size W,H] STEP...

Steps, each a keyword and its arguments:

    open URL                 loads URL and waits until the page has loaded
    type SELECTOR TEXT       clicks into the field and types TEXT into it
    click SELECTOR           clicks the element with the mouse and waits for
                             the page it leads to
    screenshot FILE          saves what the window shows as a PNG file
    manifest                 has the browser fetch the page's web app
                             manifest, as it does to add the page to a
                             home screen, and tells what it got and what
                             it finds missing for an installable app

After each step one JSON line on standard output tells the page: its address,
title, heading, and the texts of its links and buttons. Every document the
browser received is saved in FOLDER (document-1.html, ...) as the bytes that
came, told in a JSON line {"document": address, "status": ..., "file": ...},
and every request the browser made is told as {"request": address}. The
manifest step tells {"manifest": address, "errors": [...], "data": text,
"installability": [error ids]}.

The browser trusts CERTIFICATE (a PEM file) by its public key alone, runs
with a profile of its own in FOLDER that is removed at the end, resolves no
host name but localhost and starts none of its background services. Every
wait is bounded, and so is the whole run; the browser this started is ended
by its process id, and its processes with it. A browser that is not installed
is reported with the Debian package that brings it (exit status 2); a step
that fails, with exit status 1.
"""

import argparse
import base64
import hashlib
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BROWSER = "/usr/bin/chromium"
STEP_SECONDS = 20
RUN_SECONDS = 120


class Failure(Exception):
    pass


def spki_hash(certificate):
    """The base64 SHA-256 of the certificate's public key, as Chromium's
    --ignore-certificate-errors-spki-list takes it."""
    public = subprocess.run(["openssl", "x509", "-pubkey", "-noout", "-in", certificate],
                            check=True, capture_output=True, timeout=10).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=public,
                         check=True, capture_output=True, timeout=10).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


class Browser:
    """Chromium with the DevTools protocol on a pair of pipes (its file
    descriptors 3 and 4), so that no port is opened for it."""

    def __init__(self, certificate, folder, size):
        self.profile = tempfile.mkdtemp(prefix="profile-", dir=folder)
        self.size = size
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def pipes_at_3_and_4():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        flags = [
            "--headless", "--remote-debugging-pipe", "--user-data-dir=" + self.profile,
            "--window-size=" + size, "--hide-scrollbars", "--mute-audio",
            "--ignore-certificate-errors-spki-list=" + spki_hash(certificate),
            # Nothing beyond loopback: no name but localhost resolves, and
            # none of the browser's own services start.
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost",
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-default-apps",
            "--disable-extensions", "--disable-client-side-phishing-detection",
            "--disable-domain-reliability", "--disable-breakpad", "--no-pings",
            "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication",
            "--password-store=basic", "--use-mock-keychain", "--disable-dev-shm-usage",
        ]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.log = open(os.path.join(folder, "chromium.log"), "wb")
        # A session of its own, so that its helper processes can be ended with it.
        self.process = subprocess.Popen([BROWSER, *flags, "about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log, pass_fds=(3, 4),
                                        preexec_fn=pipes_at_3_and_4, start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def close(self):
        if self.process.poll() is None:
            try:
                self.call("Browser.close", session=False, seconds=5)
            except (Failure, OSError):
                pass
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)
        else:
            # Helpers the browser left behind share its session id.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for fd in (self.to_browser, self.from_browser):
            os.close(fd)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("the browser did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise Failure("the browser ended (see chromium.log)")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True, seconds=STEP_SECONDS):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + seconds
        while True:
            reply = self._message(deadline)
            if reply.get("id") != self.next_id:
                if "method" in reply:
                    self.events.append(reply)
                continue
            if "error" in reply:
                raise Failure(f"{method}: {reply['error'].get('message')}")
            return reply.get("result", {})

    def event(self, method, seconds=STEP_SECONDS):
        """The first event of that name not taken yet, waiting for it if need be."""
        deadline = time.monotonic() + seconds
        while True:
            for index, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(index)
            self.events.append(self._message(deadline))

    def take_events(self, method):
        taken = [event for event in self.events if event["method"] == method]
        self.events = [event for event in self.events if event["method"] != method]
        return taken

    def attach(self):
        # The page the browser opened with about:blank.
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            targets = self.call("Target.getTargets", session=False)["targetInfos"]
            pages = [target for target in targets if target["type"] == "page"]
            if pages:
                break
            if time.monotonic() > deadline:
                raise Failure("the browser opened no page")
            time.sleep(0.1)
        self.session = self.call("Target.attachToTarget", {"targetId": pages[0]["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.call("Page.enable")
        self.call("Network.enable")
        # A desktop window is never narrower than 500 pixels: the page is
        # laid out as on a phone of that size instead.
        width, height = (int(n) for n in self.size.split(","))
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise Failure("in the page: " + result["exceptionDetails"].get("text", expression))
        return result["result"].get("value")

    def centre_of(self, selector):
        point = self.evaluate(
            "(() => { const e = document.querySelector(%s); if (!e) return null;"
            " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector))
        if point is None:
            raise Failure("no element " + selector + " on " + self.evaluate("location.href"))
        return point

    def mouse_click(self, selector):
        x, y = self.centre_of(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "buttons": 1, "clickCount": 1})

    def page(self):
        return self.evaluate(
            "({url: location.href, title: document.title,"
            " heading: (document.querySelector('h1') || {}).textContent || '',"
            " links: [...document.querySelectorAll('a')].map(a => a.textContent),"
            " buttons: [...document.querySelectorAll('button')].map(b => b.textContent)})")


def run(browser, steps, folder, report):
    documents = 0

    def told_documents():
        nonlocal documents
        for event in browser.take_events("Network.requestWillBeSent"):
            report({"request": event["params"]["request"]["url"]})
        for event in browser.take_events("Network.responseReceived"):
            params = event["params"]
            if params["type"] != "Document":
                continue
            body = browser.call("Network.getResponseBody", {"requestId": params["requestId"]})
            data = base64.b64decode(body["body"]) if body["base64Encoded"] else body["body"].encode()
            documents += 1
            file = os.path.join(folder, f"document-{documents}.html")
            with open(file, "wb") as out:
                out.write(data)
            report({"document": params["response"]["url"], "status": params["response"]["status"], "file": file})

    arity = {"open": 1, "type": 2, "click": 1, "screenshot": 1, "manifest": 0}
    at = 0
    while at < len(steps):
        keyword = steps[at]
        if keyword not in arity or at + arity[keyword] >= len(steps):
            raise Failure("unknown or incomplete step: " + " ".join(steps[at:]))
        arguments = steps[at + 1:at + 1 + arity[keyword]]
        at += 1 + arity[keyword]
        if keyword == "open":
            browser.take_events("Page.loadEventFired")
            reply = browser.call("Page.navigate", {"url": arguments[0]})
            if "errorText" in reply:
                raise Failure("could not open " + arguments[0] + ": " + reply["errorText"])
            browser.event("Page.loadEventFired")
        elif keyword == "type":
            browser.mouse_click(arguments[0])
            browser.call("Input.insertText", {"text": arguments[1]})
        elif keyword == "click":
            browser.take_events("Page.loadEventFired")
            browser.mouse_click(arguments[0])
            browser.event("Page.loadEventFired")
        elif keyword == "manifest":
            manifest = browser.call("Page.getAppManifest")
            installability = browser.call("Page.getInstallabilityErrors")["installabilityErrors"]
            report({"manifest": manifest.get("url", ""), "errors": manifest.get("errors", []),
                    "data": manifest.get("data", ""),
                    "installability": [error["errorId"] for error in installability]})
        elif keyword == "screenshot":
            shot = browser.call("Page.captureScreenshot", {"format": "png"})
            with open(arguments[0], "wb") as out:
                out.write(base64.b64decode(shot["data"]))
        told_documents()
        report({"step": [keyword, *arguments], "page": browser.page()})


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--trust", required=True, help="the server's certificate (PEM)")
    parser.add_argument("--out", required=True, help="the folder for documents, profile and log")
    parser.add_argument("--size", default="360,740", help="the window's width and height")
    parser.add_argument("steps", nargs="+")
    options = parser.parse_args()

    def report(line):
        print(json.dumps(line), flush=True)

    if not os.access(BROWSER, os.X_OK):
        print(f"{BROWSER} is missing: install the Debian package chromium (tools/bootstrap.sh does)",
              file=sys.stderr)
        return 2
    # Bounded as a whole; a TERM from outside ends the browser too.
    def give_up(signum, frame):
        raise Failure("the run took too long" if signum == signal.SIGALRM else "stopped")

    signal.signal(signal.SIGALRM, give_up)
    signal.signal(signal.SIGTERM, give_up)
    signal.alarm(RUN_SECONDS)
    os.makedirs(options.out, exist_ok=True)
    browser = Browser(options.trust, options.out, options.size)
    try:
        browser.attach()
        run(browser, options.steps, options.out, report)
    except Failure as failure:
        print("failed:", failure, file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        browser.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
