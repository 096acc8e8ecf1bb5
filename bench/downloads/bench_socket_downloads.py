"""The telnet relay benchmark: a 1 MiB picture downloaded by ZMODEM through
the door on a DOOR32.SYS telnet connection (the door relaying between its
QSZ.BAT's sz on a pseudo-terminal and the socket, escaping 0xFF) against the
same download through the door on a pseudo-terminal line (PORT:STD:0, sz
with the line itself), and against sz sending the file straight over a TCP
connection with no telnet at all.

Every side is received alike: lrzsz's rz on pipes behind a small relay, as a
caller's terminal program runs its protocol; on the telnet connection that
relay also undoes the door's IAC IAC (and doubles 0xFF towards the door).
Timed from sz's first words on the line ("rz\r", so nobody counts sz's start)
until rz has answered the sender's end (rz's ZFIN).  The sides alternate,
ROUNDS times; the figures are min / median / max of each side and the ratios
of the references' times to the relay's (goal: at least 0.9 for the minimums
and the medians).  Run on a release build:

    cmake --build build-release --target bench_socket_downloads
"""

import os
import pty
import select
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import bench_downloads as bd  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "7"))
IAC = 0xFF

DOOR32_SYS = "".join(line + "\r\n" for line in [
    "2", "{fd}", "38400", "Bench BBS 1.0", "42", "JOHN Q PUBLIC", "JOHN", "110", "600", "1", "1"])


class IacWire:
    """The caller's telnet layer as far as a transfer needs it: IAC IAC is
    one 0xFF byte (the door sends no commands once the BBS negotiated)."""

    def __init__(self, sock):
        self.sock = sock
        self.held_iac = False

    def fileno(self):
        return self.sock.fileno()

    def read(self):
        raw = self.sock.recv(1 << 16)
        if not raw:
            return raw
        if self.held_iac:
            raw = b"\xff" + raw
        self.held_iac = False
        # An odd 0xFF at the end is the first half of a pair still to come.
        tail = len(raw) - len(raw.rstrip(b"\xff"))
        if tail % 2:
            raw, self.held_iac = raw[:-1], True
        return raw.replace(b"\xff\xff", b"\xff")

    def write(self, data):
        self.sock.sendall(data.replace(b"\xff", b"\xff\xff"))


class FdWire:
    def __init__(self, fd):
        self.fd = fd

    def fileno(self):
        return self.fd

    def read(self):
        return os.read(self.fd, 1 << 16)

    def write(self, data):
        os.write(self.fd, data)


def wait_for_sender(wire, seen=b""):
    seen = bytearray(seen)
    while b"rz\r" not in seen:
        ready, _, _ = select.select([wire], [], [], 30)
        if not ready:
            raise SystemExit("sz never started")
        seen += wire.read()


def receive(wire, into):
    """rz behind a relay on `wire`; seconds until rz answered the end."""
    started = time.perf_counter()
    proc = subprocess.Popen(["rz", "-q", "-y"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, cwd=into, bufsize=0)
    out, said = proc.stdout.fileno(), bytearray()
    while True:
        ready, _, _ = select.select([wire, out], [], [], 30)
        if not ready:
            raise SystemExit("the transfer stalled")
        if out in ready:
            data = os.read(out, 1 << 16)
            if not data:
                break
            said += data
            wire.write(data)
            if bd.ZFIN in said[-64:]:
                break
        if wire in ready:
            try:
                proc.stdin.write(wire.read())
            except BrokenPipeError:
                break
    took = time.perf_counter() - started
    proc.kill()
    proc.wait()
    proc.stdin.close()
    proc.stdout.close()
    return took


class DoorCall:
    """qmart at the item prompt of the pictured item's category, on a
    pseudo-terminal (PORT:STD:0) or a DOOR32.SYS telnet connection."""

    def __init__(self, store, item, category, on_socket):
        self.item = item
        if on_socket:
            listener = socket.create_server(("127.0.0.1", 0))
            caller = socket.create_connection(listener.getsockname())
            conn, _ = listener.accept()
            listener.close()
            with open(os.path.join(store, "DOOR32.SYS"), "w") as f:
                f.write(DOOR32_SYS.replace("{fd}", str(conn.fileno())))
            self.proc = subprocess.Popen([os.path.join(bd.QM_BIN, "qmart"), "DOOR32.SYS"], cwd=store,
                                         pass_fds=(conn.fileno(),), stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            conn.close()
            self.pid, self.wire, self.caller = self.proc.pid, IacWire(caller), caller
        else:
            self.pid, fd = pty.fork()
            if self.pid == 0:
                os.chdir(store)
                os.execv(os.path.join(bd.QM_BIN, "qmart"), ["qmart", "DOOR.SYS", "PORT:STD:0"])
            self.proc, self.wire, self.caller = None, FdWire(fd), None
        self.seen = bytearray()
        self.answer(None, b"Press (Enter)")
        self.answer(b"\r", b"Enter Selection")
        self.answer(b"1\r", b"ain Menu")
        self.answer(f"{category}\r".encode(), b"Press (Enter)")
        self.answer(b"\r", b"tock No.")

    def answer(self, text, marker, timeout=30):
        if text:
            self.seen.clear()
            self.wire.write(text)
        end = time.monotonic() + timeout
        while marker not in self.seen:
            if time.monotonic() > end:
                raise SystemExit(f"the door never showed {marker!r}: {bytes(self.seen[-300:])!r}")
            ready, _, _ = select.select([self.wire], [], [], 0.001)
            if ready:
                self.seen += self.wire.read()

    def download(self, into):
        self.answer(b"D\r", b"to download?")
        self.answer(f"{self.item}\r".encode(), b"Enter your selection?")
        self.answer(b"1\r", bd.START)
        wait_for_sender(self.wire, bytes(self.seen[self.seen.find(bd.START):]))
        took = receive(self.wire, into)
        self.seen.clear()
        self.answer(None, b"Transfer complete")
        self.answer(None, b"tock No.")
        return took

    def close(self):
        os.kill(self.pid, 15)
        if self.proc:
            self.proc.wait()
            self.caller.close()
        else:
            os.waitpid(self.pid, 0)
            os.close(self.wire.fd)


def sz_over_socket(picture, into):
    """sz with a TCP connection as its standard input and output."""
    listener = socket.create_server(("127.0.0.1", 0))
    caller = socket.create_connection(listener.getsockname())
    conn, _ = listener.accept()
    listener.close()
    sender = subprocess.Popen(["sz", "--", picture], stdin=conn, stdout=conn, stderr=subprocess.DEVNULL)
    conn.close()
    wire = FdWire(caller.fileno())
    wait_for_sender(wire)
    took = receive(wire, into)
    sender.wait(30)
    caller.close()
    return took


def spread(values):
    return f"{min(values) * 1000:.1f} / {statistics.median(values) * 1000:.1f} / {max(values) * 1000:.1f} ms"


def ratio(reference, relay):
    return (f"minimums {min(reference) / min(relay):.3f}, medians "
            f"{statistics.median(reference) / statistics.median(relay):.3f}")


def main():
    load_before = os.getloadavg()
    work = tempfile.mkdtemp(prefix="qmart-bench-relay-")
    try:
        store, item, category, picture = bd.prepare(work)
        sent = open(picture, "rb").read()
        relay_door = DoorCall(store, item, category, on_socket=True)
        pty_door = DoorCall(store, item, category, on_socket=False)
        runs = {"relay": [], "pty": [], "socket": []}
        sides = {"relay": relay_door.download, "pty": pty_door.download,
                 "socket": lambda into: sz_over_socket(picture, into)}
        try:
            for _ in range(ROUNDS):
                for side, run in sides.items():
                    into = tempfile.mkdtemp(dir=work)
                    runs[side].append(run(into))
                    if open(os.path.join(into, "MONITOR.GIF"), "rb").read() != sent:
                        raise SystemExit(f"{side}: the picture arrived damaged")
                    shutil.rmtree(into)
        finally:
            relay_door.close()
            pty_door.close()
        print(f"load (1, 5, 15 min) before {load_before}, after {os.getloadavg()}")
        print(f"1 MiB by ZMODEM, {ROUNDS} rounds alternating, min / median / max:")
        print(f"  door on a telnet connection (relay)  {spread(runs['relay'])}")
        print(f"  door on a pseudo-terminal            {spread(runs['pty'])}")
        print(f"  sz straight over a TCP connection    {spread(runs['socket'])}")
        print(f"  pseudo-terminal / relay: {ratio(runs['pty'], runs['relay'])} (goal at least 0.9)")
        print(f"  raw socket / relay:      {ratio(runs['socket'], runs['relay'])} (goal at least 0.9)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
