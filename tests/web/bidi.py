"""A WebDriver BiDi client for Firefox: the protocol's JSON messages over a WebSocket, both
spoken here with Python's own library (Debian has no geckodriver, and Firefox speaks BiDi
itself). Only what the web program's tests ask of a browser: one session, its commands and
the events it subscribed to."""
import base64
import json
import os
import socket
import struct
import time
import urllib.parse


class BidiError(Exception):
    """A command's error, as the browser states it ("unknown error: ...")."""


class WebSocket:
    """A client WebSocket (RFC 6455) on a plain TCP connection: text messages, whole."""

    def __init__(self, url, timeout=30):
        parts = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = ("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\n"
                   "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n" % (parts.path or "/", parts.hostname,
                                                           parts.port, key))
        self.sock.sendall(request.encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise BidiError("the browser closed the WebSocket at its start")
            answer += chunk
        head, self.pending = answer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise BidiError("no WebSocket: " + head.decode(errors="replace"))

    def _exactly(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise BidiError("the browser closed the WebSocket")
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def _frame(self, opcode, payload):
        head = bytes([0x80 | opcode])
        if len(payload) < 126:
            head += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def send(self, text):
        self._frame(1, text.encode())

    def receive(self, timeout):
        """The next text message; None when none comes within timeout seconds."""
        self.sock.settimeout(timeout)
        message = b""
        try:
            while True:
                first, second = self._exactly(2)
                length = second & 0x7F
                if length == 126:
                    length = struct.unpack(">H", self._exactly(2))[0]
                elif length == 127:
                    length = struct.unpack(">Q", self._exactly(8))[0]
                mask = self._exactly(4) if second & 0x80 else None
                payload = self._exactly(length)
                if mask:
                    payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
                opcode = first & 0x0F
                if opcode == 8:
                    raise BidiError("the browser closed the WebSocket")
                if opcode == 9:
                    self._frame(10, payload)
                    continue
                if opcode in (0, 1, 2):
                    message += payload
                    if first & 0x80:
                        return message.decode()
        except socket.timeout:
            return None

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Session:
    """One BiDi session: commands answered in turn; events kept until taken."""

    def __init__(self, url):
        self.socket = WebSocket(url)
        self.next_id = 0
        self.events = []
        self.command("session.new", {"capabilities": {"alwaysMatch": {
            "acceptInsecureCerts": True, "unhandledPromptBehavior": {"default": "ignore"}}}})

    def command(self, method, params, timeout=60):
        self.next_id += 1
        wanted = self.next_id
        self.socket.send(json.dumps({"id": wanted, "method": method, "params": params}))
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            text = self.socket.receive(max(0.01, left)) if left > 0 else None
            if text is None:
                raise BidiError("%s: no answer within %d s" % (method, timeout))
            message = json.loads(text)
            if message.get("type") == "event":
                self.events.append(message)
            elif message.get("id") == wanted:
                if message.get("type") == "error":
                    raise BidiError("%s: %s: %s" % (method, message.get("error"),
                                                    message.get("message")))
                return message.get("result", {})

    def take_events(self, method):
        taken = [event["params"] for event in self.events if event["method"] == method]
        self.events = [event for event in self.events if event["method"] != method]
        return taken

    def close(self):
        try:
            self.command("session.end", {}, timeout=5)
        except (BidiError, OSError):
            pass
        self.socket.close()


def value(remote):
    """A script's result (a BiDi remote value) as Python's."""
    kind = remote.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return remote["value"]
    if kind == "number":
        number = remote["value"]
        if isinstance(number, str):  # NaN, Infinity, -0
            return float(number.replace("Infinity", "inf")) if number != "-0" else 0
        return number
    if kind in ("array", "set"):
        return [value(item) for item in remote.get("value", [])]
    if kind in ("object", "map"):
        return {(key if isinstance(key, str) else value(key)): value(item)
                for key, item in remote.get("value", [])}
    return remote.get("value")


def argument(python):
    """A Python value as a BiDi local value, for a script's arguments."""
    if python is None:
        return {"type": "null"}
    if isinstance(python, bool):
        return {"type": "boolean", "value": python}
    if isinstance(python, (int, float)):
        return {"type": "number", "value": python}
    if isinstance(python, str):
        return {"type": "string", "value": python}
    if isinstance(python, (list, tuple)):
        return {"type": "array", "value": [argument(item) for item in python]}
    if isinstance(python, dict):
        return {"type": "object", "value": [[key, argument(item)] for key, item in python.items()]}
    raise TypeError(python)
