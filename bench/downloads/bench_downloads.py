"""The download benchmark: a 1 MiB picture sent by ZMODEM through the door
(the demonstration store's QSZ.BAT running sz on a PORT:STD:0 pseudo-terminal)
against sz sending the same file straight to rz on the same kind of line.

Both sides are received the same way: rz on pipes behind a small relay on
the pseudo-terminal's master side, as a caller's terminal program runs its
protocol, started when sz's first words ("rz\r" and its ZRQINIT) are on the
line, so that neither side counts sz's start; the time is from then until rz
has answered the sender's end (rz's ZFIN).  The runs alternate, door then
direct, ROUNDS times; the figures are min / median / max of each side and
the ratio direct / door (at least 0.95 is the goal: the door adds no copying
or pacing while the program has the line).  Run on a release build:

    cmake --build build-release --target bench_downloads
"""

import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tty

import dbf

QM_BIN = os.environ["QM_BIN"]
QM_SOURCE = os.environ.get("QM_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
ROUNDS = int(os.environ.get("ROUNDS", "11"))
SIZE = 1 << 20
ZFIN = b"**\x18B0800000000022d\r\x8a"
START = b"Start your download now..."

DOOR_SYS = "".join(line + "\r\n" for line in [
    "COM1:", "38400", "8", "1", "38400", "Y", "N", "N", "N", "JOHN Q PUBLIC", "SPRINGFIELD, IL",
    "", "", "", "110", "1", "01-01-94", "36000", "600", "GR", "24", "N", "", "1", "12-31-99", "42",
    "Z", "0", "0", "0", "0"]).encode()


def wait_for_sender(line_fd, seen=b""):
    """Reads the line until sz has said its first words."""
    seen = bytearray(seen)
    while b"rz\r" not in seen:
        ready, _, _ = select.select([line_fd], [], [], 30)
        if not ready:
            raise SystemExit("sz never started")
        seen += os.read(line_fd, 1 << 16)


def receive(line_fd, into):
    """rz behind a relay on `line_fd`; seconds until rz answered the end."""
    started = time.perf_counter()
    proc = subprocess.Popen(["rz", "-q", "-y"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, cwd=into, bufsize=0)
    out, said = proc.stdout.fileno(), bytearray()
    while True:
        ready, _, _ = select.select([line_fd, out], [], [], 30)
        if not ready:
            raise SystemExit("the transfer stalled")
        if out in ready:
            data = os.read(out, 1 << 16)
            if not data:
                break
            said += data
            os.write(line_fd, data)
            if ZFIN in said[-64:]:
                break
        if line_fd in ready:
            try:
                proc.stdin.write(os.read(line_fd, 1 << 16))
            except BrokenPipeError:
                break
    took = time.perf_counter() - started
    proc.kill()
    proc.wait()
    proc.stdin.close()
    proc.stdout.close()
    return took


class Door:
    """qmart on a pseudo-terminal at the item prompt of the pictured item's category."""

    def __init__(self, store, item, category):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(store)
            os.execv(os.path.join(QM_BIN, "qmart"), ["qmart", "DOOR.SYS", "PORT:STD:0"])
        self.seen = bytearray()
        self.item = item
        self.answer(None, b"Press (Enter)")
        self.answer(b"\r", b"Enter Selection")
        self.answer(b"1\r", b"ain Menu")
        self.answer(f"{category}\r".encode(), b"Press (Enter)")  # the category's picture
        self.answer(b"\r", b"tock No.")

    def answer(self, text, marker, timeout=30):
        if text:
            self.seen.clear()
            os.write(self.fd, text)
        end = time.monotonic() + timeout
        while marker not in self.seen:
            if time.monotonic() > end:
                raise SystemExit(f"the door never showed {marker!r}: {bytes(self.seen[-300:])!r}")
            ready, _, _ = select.select([self.fd], [], [], 0.001)
            if ready:
                self.seen += os.read(self.fd, 1 << 16)

    def download(self, into):
        self.answer(b"D\r", b"to download?")
        self.answer(f"{self.item}\r".encode(), b"Enter your selection?")
        self.answer(b"1\r", START)
        wait_for_sender(self.fd, bytes(self.seen[self.seen.find(START):]))
        took = receive(self.fd, into)
        self.seen.clear()
        self.answer(None, b"Transfer complete")
        self.answer(None, b"tock No.")  # the list starts again
        return took

    def close(self):
        os.kill(self.pid, 15)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def direct(picture, into):
    """sz on a raw pseudo-terminal, rz behind the same relay."""
    master, slave = os.openpty()
    tty.setraw(slave)
    sender = subprocess.Popen(["sz", "--", picture], stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
    wait_for_sender(master)
    took = receive(master, into)
    sender.wait(30)
    os.close(slave)
    os.close(master)
    return took


def prepare(work):
    store = os.path.join(work, "store")
    subprocess.run(["/usr/bin/python3", os.path.join(QM_SOURCE, "examples", "prepare_demo_store.py"), QM_BIN,
                    store], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(store, "DOOR.SYS"), "wb") as f:
        f.write(DOOR_SYS)
    table = dbf.Table(os.path.join(store, "QMART.DBF"))
    table.open(dbf.READ_ONLY)
    item = next(n for n, r in enumerate(table, 1) if r.gifname.strip() == "MONITOR.GIF")
    category = table[item - 1].category.strip()
    table.close()
    cat = open(os.path.join(store, "QMART.CAT"), "rb").read().decode("cp437").split("\r\n")
    number = next(n for n, line in enumerate(cat, 1) if line.strip() == category)
    picture = os.path.join(store, "PIC", "MONITOR.GIF")
    with open(picture, "wb") as f:
        f.write(os.urandom(SIZE))
    return store, item, number, picture


def spread(values):
    return (f"{min(values) * 1000:.1f} / {statistics.median(values) * 1000:.1f} / "
            f"{max(values) * 1000:.1f} ms")


def main():
    load_before = os.getloadavg()
    work = tempfile.mkdtemp(prefix="qmart-bench-downloads-")
    try:
        store, item, category, picture = prepare(work)
        door = Door(store, item, category)
        doors, directs = [], []
        try:
            for _ in range(ROUNDS):
                for side, runs in (("door", doors), ("direct", directs)):
                    into = tempfile.mkdtemp(dir=work)
                    runs.append(door.download(into) if side == "door" else direct(picture, into))
                    got = open(os.path.join(into, "MONITOR.GIF"), "rb").read()
                    if got != open(picture, "rb").read():
                        raise SystemExit(f"{side}: the picture arrived damaged")
                    shutil.rmtree(into)
        finally:
            door.close()
        ratios = [d / s for d, s in zip(directs, doors)]
        print(f"load (1, 5, 15 min) before {load_before}, after {os.getloadavg()}")
        print(f"1 MiB by ZMODEM, {ROUNDS} rounds alternating, min / median / max:")
        print(f"  through the door  {spread(doors)}")
        print(f"  sz straight       {spread(directs)}")
        print(f"  ratio direct / door per round: {min(ratios):.3f} / {statistics.median(ratios):.3f} / "
              f"{max(ratios):.3f}")
        print(f"  ratio of the minimums {min(directs) / min(doors):.3f}, of the medians "
              f"{statistics.median(directs) / statistics.median(doors):.3f} (goal at least 0.95)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
