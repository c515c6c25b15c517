#!/usr/bin/env python3
"""An independent peer of the engine's message channels, written from the
record layout alone: it binds a channel of its own in a private runtime
folder, talks to a running engine and checks every record it gets field by
field.

  ipc_peer.py QUARIX            the protocol: announcements, a script send,
                                a query and its answer, records the engine
                                must answer or drop, the parse lines, lost
                                channels, the singleton rule, the monitor copy
  ipc_peer.py QUARIX delivery   in-band texts reach a windowed engine's
                                on_receive in order, those sent before its
                                layer was ready included (needs a display)
  ipc_peer.py listen FOLDER OUT a channel in FOLDER that answers queries and
                                writes "<kind> <text>" per record to OUT
                                (a "BAD <reason>" line for a malformed
                                one) until it is terminated

The record: 8,724 bytes, little-endian, zero-filled: magic 0xDEADBEEF, kind
(0 in-band, 1 out-of-band; the low byte decides), payload length (at most
8,192), the sender's and the receiver's socket paths (260 bytes each), the
payload (8,192 bytes).
"""
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

LAYOUT = struct.Struct("<III260s260s8192s")
RECORD_SIZE = 8724
MAGIC = 0xDEADBEEF
PAYLOAD_SIZE = 8192
assert LAYOUT.size == RECORD_SIZE


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def record(text, kind=1, sender=b"", receiver=b"", magic=MAGIC, length=None):
    payload = text.encode() if isinstance(text, str) else text
    return LAYOUT.pack(magic, kind, len(payload) if length is None else length, sender, receiver, payload)


class Record:
    """One record received, with every field checked against the layout."""

    def __init__(self, data, source, own_path):
        check(len(data) == RECORD_SIZE, "a record of %d bytes, not %d" % (len(data), RECORD_SIZE))
        self.raw = data
        self.magic, self.kind, self.length, sender, receiver, payload = LAYOUT.unpack(data)
        check(self.magic == MAGIC, "magic 0x%08X" % self.magic)
        check(self.kind in (0, 1), "kind %d: the three upper bytes are not zero" % self.kind)
        check(0 < self.length <= PAYLOAD_SIZE, "payload length %d" % self.length)
        self.sender = self.padded(sender, "sender")
        self.receiver = self.padded(receiver, "receiver")
        check(payload[self.length:] == bytes(PAYLOAD_SIZE - self.length), "payload not zero-filled after its text")
        self.text = payload[: self.length].decode()
        # A sender may write from an unbound socket; a bound one must be the channel it names.
        check(not source or self.sender == source, "sender field %r, but the datagram came from %r" % (self.sender, source))
        check(self.receiver == own_path, "receiver field %r, not this channel %r" % (self.receiver, own_path))

    @staticmethod
    def padded(field, name):
        end = field.find(b"\0")
        check(end > 0, "%s field empty or unterminated" % name)
        check(field[end:] == bytes(len(field) - end), "%s field not zero-filled" % name)
        return field[:end].decode()

    def __repr__(self):
        return "<kind %d %r from %s>" % (self.kind, self.text, self.sender)


class Channel:
    def __init__(self, folder, name):
        self.path = os.path.join(folder, name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(self.path)

    def send(self, target, data):
        self.sock.sendto(data, target)

    def receive(self, seconds=5.0):
        self.sock.settimeout(seconds)
        try:
            data, source = self.sock.recvfrom(RECORD_SIZE + 16)
        except socket.timeout:
            return None
        return Record(data, source, self.path)

    def next(self, what, seconds=5.0):
        got = self.receive(seconds)
        check(got is not None, "no record came: " + what)
        return got

    def quiet(self, what, seconds=0.3):
        got = self.receive(seconds)
        check(got is None, "%s, but %r came" % (what, got))

    def close(self):
        self.sock.close()
        os.unlink(self.path)


class Engine:
    def __init__(self, quarix, work, script, renderer):
        self.log = os.path.join(work, os.path.splitext(os.path.basename(script))[0] + ".log")
        self.process = subprocess.Popen(
            [quarix, "--renderer=" + renderer, "--output=" + self.log, script],
            cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.name = "glimmerdesk_p%d_i0" % self.process.pid

    def lines(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_line(self, line, seconds=10.0):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if line in self.lines():
                return
            check(self.process.poll() is None, "the engine ended before the line %r" % line)
            time.sleep(0.02)
        raise Failure("the line %r never came" % line)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


PROTOCOL_SCRIPT = """
servicemanager.register_service('clock')
servicemanager.register_singleton('solo')
INT waited = 0
LOOP servicemanager.instance_count('peer') == 0 && waited < 400
sleep(25)
waited += 1
END
PRINTLN 'peer ', servicemanager.instance_count('peer')
PRINTLN 'sent ', servicemanager.send('peer', 'to peer €')
servicemanager.discover()
PRINTLN 'count ', servicemanager.instance_count('*'), ' ', servicemanager.instance_count('peer')
waited = 0
LOOP servicemanager.instance_count('peer') == 1 && waited < 400
sleep(25)
waited += 1
END
PRINTLN 'lost ', servicemanager.instance_count('peer')
sleep(15000)
PRINTLN 'still here'
"""

QUERY = "QUERY_SERVICE"
FULL_QUERY = (QUERY + ":").ljust(PAYLOAD_SIZE, "x")
SIZE_OFFSET = 8  # where the length field starts


def refusals(peer_path):
    """(what, datagram, answered): records sent to the engine, and whether
    it must take them (a QUERY_SERVICE then brings an answer)."""
    good = record(QUERY, sender=peer_path.encode())
    return [
        ("another magic", record(QUERY, magic=0xDEADBEEE), False),
        ("one byte short", good[:-1], False),
        ("one byte long", good + b"\0", False),
        ("an empty payload", record(QUERY, length=0), False),
        ("kind 0x100 (low byte 0: in-band)", record(QUERY, kind=0x100), False),
        ("kind 0xFFFFFF01 (low byte 1)", record(QUERY, kind=0xFFFFFF01), True),
        ("sender and receiver naming elsewhere", record(QUERY, sender=b"/nowhere/x", receiver=b"junk"), True),
        ("a full payload of 8,192 bytes", record(FULL_QUERY), True),
        ("length 9,000, clamped to the payload", record(FULL_QUERY, length=9000), True),
    ]


def run_protocol(quarix, work, folder):
    peer = Channel(folder, "glimmerdesk_p%d_i0" % os.getpid())
    monitor = Channel(folder, "debugger")
    script = os.path.join(work, "protocol.q")
    with open(script, "w", encoding="utf-8") as out:
        out.write(PROTOCOL_SCRIPT)
    engine = Engine(quarix, work, script, "null")
    engine_path = os.path.join(folder, engine.name)
    try:
        def to_engine(data):
            peer.send(engine_path, data)

        first = peer.next("the service announcement")
        check(first.sender == engine_path, "the engine's channel is %r, not %r" % (first.sender, engine_path))
        check((first.kind, first.text) == (1, "ANNOUNCE_SERVICE:%s;clock" % engine.name), repr(first))
        singleton = peer.next("the singleton announcement")
        match = re.fullmatch(r"ANNOUNCE_SINGLETON:(-?[0-9]+);solo", singleton.text)
        check(singleton.kind == 1 and match, repr(singleton))
        stamp = match.group(1)

        own_name = os.path.basename(peer.path)
        to_engine(record("ANNOUNCE_SERVICE:%s;peer" % own_name, sender=peer.path.encode()))
        engine.wait_line("peer 1")
        message = peer.next("the script's send")
        check((message.kind, message.text) == (0, "to peer €"), repr(message))
        engine.wait_line("sent 1")
        query = peer.next("the discovery query")
        check((query.kind, query.text) == (1, QUERY), repr(query))
        to_engine(record("ANNOUNCE_SERVICE:%s;*,peer," % own_name, sender=peer.path.encode()))
        engine.wait_line("count 1 1")

        answer = "ANNOUNCE_SERVICE:%s;*,clock," % engine.name
        for what, datagram, answered in refusals(peer.path):
            to_engine(datagram)
            to_engine(record(QUERY))
            for _ in range(2 if answered else 1):
                got = peer.next("an answer after " + what)
                check((got.kind, got.text) == (1, answer), "%s: %r" % (what, got))
            peer.quiet("%s must be %s" % (what, "answered once" if answered else "dropped"))
        peer.send(engine_path, b"")
        to_engine(record(QUERY))
        peer.next("an answer after an empty datagram")
        check("error: Readfile unsuccessfull" in " ".join(engine.lines()), "no line for the empty datagram")

        # Malformed texts: the parse line, nothing recorded; an unknown type: nothing at all.
        for text, line in [
            ("ANNOUNCE_SERVICE", "Message:ANNOUNCE_SERVICE"),
            ("ANNOUNCE_SERVICE:lonely", "Message:lonely"),
            ("HELLO:there", None),
        ]:
            to_engine(record(text))
            to_engine(record(QUERY))
            peer.next("an answer after " + text)
            if line is not None:
                expected = "fatal: OutofBandMessage parsing failed (length:1 < minSize:2), " + line
                check(expected in engine.lines(), "no parse line %r" % expected)
        check(not any("HELLO" in line for line in engine.lines()), "an unknown type was logged")

        to_engine(record("LOST_CHANNEL:peer;%s," % own_name))
        engine.wait_line("lost 0")

        # The singleton rule: a later stamp is answered with the engine's
        # own; no digits or another name change nothing; an earlier stamp ends it.
        to_engine(record("ANNOUNCE_SINGLETON:9223372036854775807;solo"))
        again = peer.next("the singleton re-announcement")
        check(again.text == "ANNOUNCE_SINGLETON:%s;solo" % stamp, repr(again))
        for text in ["ANNOUNCE_SINGLETON:abc;solo", "ANNOUNCE_SINGLETON:1;other", "ANNOUNCE_SINGLETON:;solo"]:
            to_engine(record(text))
            to_engine(record(QUERY))
            got = peer.next("an answer after " + text)
            check(got.text == answer, "%s: %r" % (text, got))
            check(engine.process.poll() is None, text + " ended the engine")
        started = time.monotonic()
        to_engine(record("ANNOUNCE_SINGLETON:1;solo"))
        try:
            status = engine.process.wait(timeout=1.5)
        except subprocess.TimeoutExpired:
            raise Failure("an earlier singleton stamp did not end the engine")
        check(status == 0, "the engine ended with status %d" % status)
        check(time.monotonic() - started < 1.0, "the engine took %.2f s to end" % (time.monotonic() - started))
        check("still here" not in engine.lines(), "the script went on")
        check(not os.path.exists(engine_path), "the engine's channel file is left")

        # The monitor saw a copy of every record, the script's send among them.
        copies = []
        while True:
            monitor.sock.settimeout(0.2)
            try:
                copies.append(monitor.sock.recv(RECORD_SIZE + 16))
            except socket.timeout:
                break
        check(all(len(copy) == RECORD_SIZE for copy in copies), "a monitor copy of the wrong size")
        check(message.raw in copies, "no monitor copy of the script's send (%d copies)" % len(copies))
    finally:
        engine.stop()
        peer.close()
        monitor.close()
    return 0


DELIVERY_SCRIPT = """
servicemanager.register_service('inbox')
sleep(1500)
PRINTLN 'loaded'
METHOD on_receive(STRING text)
IF length(text) > 100
PRINTLN 'got long ', length(text)
ELSE
PRINTLN 'got ', text
END IF
IF text == 'last'
system.quit()
END IF
END
"""


def run_delivery(quarix, work, folder):
    if not os.environ.get("DISPLAY"):
        print("ipc_peer: delivery needs a display (run through scripts/with-display.sh)")
        return 1 if os.environ.get("CI") else 77
    peer = Channel(folder, "glimmerdesk_p%d_i0" % os.getpid())
    script = os.path.join(work, "delivery.q")
    with open(script, "w", encoding="utf-8") as out:
        out.write(DELIVERY_SCRIPT)
    engine = Engine(quarix, work, script, "auto")
    engine_path = os.path.join(folder, engine.name)
    try:
        first = peer.next("the service announcement", 20.0)
        check(first.text == "ANNOUNCE_SERVICE:%s;inbox" % engine.name, repr(first))
        early = ["one", "two €", "three"]
        for text in early:
            peer.send(engine_path, record(text, kind=0, sender=peer.path.encode()))
        engine.wait_line("loaded", 20.0)
        late = ["four", "x" * PAYLOAD_SIZE, "last"]
        for text in late:
            peer.send(engine_path, record(text, kind=0, sender=peer.path.encode()))
        try:
            status = engine.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the engine never quit: %r" % engine.lines()[-5:])
        check(status == 0, "the engine ended with status %d" % status)
        got = [line[4:] for line in engine.lines() if line.startswith("got ")]
        check(got == early + ["four", "long %d" % PAYLOAD_SIZE, "last"], "delivered %r" % got)
        check("loaded" in engine.lines() and engine.lines().index("loaded") < engine.lines().index("got one"),
              "the early texts came before the layer was ready")
    finally:
        engine.stop()
        peer.close()
    return 0


def listen(folder, out_path):
    channel = Channel(folder, "glimmerdesk_p%d_i0" % os.getpid())
    own_name = os.path.basename(channel.path)
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    try:
        with open(out_path, "w", encoding="utf-8") as out:
            while not stopping:
                try:
                    got = channel.receive(0.1)
                except Failure as failure:
                    out.write("BAD %s\n" % failure)
                    out.flush()
                    continue
                if got is None:
                    continue
                out.write("%d %s\n" % (got.kind, got.text))
                out.flush()
                if (got.kind, got.text) == (1, QUERY):
                    # Answered to every channel there, as a broadcast would be.
                    for name in os.listdir(folder):
                        if name.startswith("glimmerdesk") and name != own_name:
                            target = os.path.join(folder, name)
                            try:
                                channel.send(target, record("ANNOUNCE_SERVICE:%s;*," % own_name, sender=channel.path.encode(),
                                                            receiver=target.encode()))
                            except OSError:
                                pass
    finally:
        channel.close()
    return 0


def main():
    if sys.argv[1] == "listen":
        return listen(sys.argv[2], sys.argv[3])
    quarix = os.path.abspath(sys.argv[1])
    mode = sys.argv[2] if len(sys.argv) > 2 else "protocol"
    with tempfile.TemporaryDirectory() as work:
        run = os.path.join(work, "run")
        folder = os.path.join(run, "quarix")
        os.mkdir(run, 0o700)
        os.mkdir(folder, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = run
        try:
            status = run_delivery(quarix, work, folder) if mode == "delivery" else run_protocol(quarix, work, folder)
        except Failure as failure:
            print("ipc_peer: %s" % failure)
            for name in sorted(os.listdir(work)):
                if name.endswith(".log"):
                    print("== " + name)
                    with open(os.path.join(work, name), encoding="utf-8", errors="replace") as log:
                        print(log.read()[-4000:])
            return 1
        left = os.listdir(folder)
        if left:
            print("ipc_peer: channel files left: %r" % left)
            return 1
    if status == 0:
        print("ipc_peer: %s ok" % mode)
    return status


if __name__ == "__main__":
    sys.exit(main())
