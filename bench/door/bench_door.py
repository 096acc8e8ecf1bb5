"""The door's benchmarks: processor time idling at the menu, output throughput
against cat, and the time from start to the title.  Run on a release build:

    cmake --build build-release --target bench_door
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

QM_BIN = os.environ["QM_BIN"]
DOOR_SYS = "".join(line + "\r\n" for line in [
    "COM1:", "14400", "8", "1", "38400", "Y", "N", "N", "N", "JOHN Q PUBLIC", "SPRINGFIELD, IL",
    "", "", "", "110", "1", "01-01-94", "3600", "60", "GR", "24", "N", "", "1", "12-31-99", "42",
    "Z", "0", "0", "0", "0"]).encode()
QMART_CNF = bytearray(1377)
QMART_CNF[1012:1013] = b"Y"


class PtyChild:
    """A program on a pseudo-terminal, read as fast as it writes."""

    def __init__(self, argv, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execv(argv[0], argv)
        self.data = bytearray()

    def read_until(self, marker, timeout=60):
        end = time.monotonic() + timeout
        while marker not in self.data[-len(marker) - 65536:] if len(self.data) > 70000 else marker not in self.data:
            if time.monotonic() > end:
                raise SystemExit(f"timed out waiting for {marker!r}")
            r, _, _ = select.select([self.fd], [], [], 1)
            if r:
                try:
                    chunk = os.read(self.fd, 1 << 20)
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                self.data += chunk

    def drain_to_eof(self):
        while True:
            try:
                chunk = os.read(self.fd, 1 << 20)
            except OSError:
                break
            if not chunk:
                break
            self.data += chunk

    def cpu_seconds(self):
        # The scheduler's own count in nanoseconds: /proc/PID/stat counts whole
        # clock ticks, which makes a few wake-ups look like 10 ms each.
        with open(f"/proc/{self.pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9

    def wait(self):
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def store():
    d = tempfile.mkdtemp(prefix="qmart-bench-")
    with open(os.path.join(d, "DOOR.SYS"), "wb") as f:
        f.write(DOOR_SYS)
    with open(os.path.join(d, "QMART.CNF"), "wb") as f:
        f.write(QMART_CNF)
    with open(os.path.join(d, "CK.DAT"), "wb") as f:
        f.write(bytes(281))
    with open(os.path.join(d, "QMART.CAT"), "wb") as f:
        f.write(b"Books\r\nMusic\r\n")
    os.makedirs(os.path.join(d, "SCR"))
    with open(os.path.join(d, "SCR", "MAINSCR"), "wb") as f:
        f.write(b"@X0EMAIN MENU@X07\r\n")
    return d


def idle_cpu(seconds=30):
    d = store()
    door = PtyChild([os.path.join(QM_BIN, "qmart"), "DOOR.SYS", "PORT:STD:0"], d)
    door.read_until(b"Press (Enter)")
    os.write(door.fd, b"\r")
    door.read_until(b"Enter Selection - ")
    before = door.cpu_seconds()
    time.sleep(seconds)
    used = door.cpu_seconds() - before
    os.write(door.fd, b"8\r")
    door.drain_to_eof()
    door.wait()
    shutil.rmtree(d)
    return used, used / seconds * 100


def throughput(megabytes=16, runs=5):
    """Best of `runs` for each side: the machine is shared, the best run is
    the one least disturbed."""
    best = None
    for _ in range(runs):
        size, door_s, cat_s = throughput_once(megabytes)
        if best is None:
            best = [size, door_s, cat_s]
        best[1] = min(best[1], door_s)
        best[2] = min(best[2], cat_s)
    return tuple(best)


def throughput_once(megabytes):
    d = store()
    text = os.path.join(d, "big.txt")
    line = b"The quick brown fox jumps over the lazy dog; @X0Ecolour@X07 and plain text. 0123\r\n"
    with open(text, "wb") as f:
        f.write(line * (megabytes * 1024 * 1024 // len(line)))
    size = os.path.getsize(text)

    door = PtyChild([os.path.join(QM_BIN, "door_throughput"), text, "DOOR.SYS", "PORT:STD:0"], d)
    door.read_until(b"READY")
    # Both sides are read the same way, to the end of their output.
    start = time.monotonic()
    os.write(door.fd, b"\r")
    door.drain_to_eof()
    door_seconds = time.monotonic() - start
    door.wait()
    if b"END-OF-TEXT" not in door.data[-200:]:
        raise SystemExit("the door's output did not arrive whole")

    start = time.monotonic()
    cat = PtyChild(["/bin/sh", "-c", f"stty raw -echo; exec cat '{text}'"], d)
    cat.drain_to_eof()
    cat_seconds = time.monotonic() - start
    cat.wait()
    shutil.rmtree(d)
    return size, door_seconds, cat_seconds


def start_to_title(runs=20):
    times = []
    for _ in range(runs):
        d = store()
        start = time.monotonic()
        door = PtyChild([os.path.join(QM_BIN, "qmart"), "DOOR.SYS", "PORT:STD:0"], d)
        door.read_until(b"Press (Enter)")
        times.append(time.monotonic() - start)
        os.write(door.fd, b"\r8\r")
        door.drain_to_eof()
        door.wait()
        shutil.rmtree(d)
    return statistics.median(times), max(times)


def main():
    median, worst = start_to_title()
    print(f"start to title: median {median * 1000:.1f} ms, worst {worst * 1000:.1f} ms (20 runs)")
    size, door_s, cat_s = throughput()
    print(f"throughput: {size / 1e6:.1f} MB through the door in {door_s:.2f} s "
          f"({size / door_s / 1e6:.1f} MB/s), cat {cat_s:.2f} s ({size / cat_s / 1e6:.1f} MB/s), "
          f"ratio {cat_s / door_s:.2f}")
    used, percent = idle_cpu()
    print(f"idle at the menu for 30 s: {used * 1000:.1f} ms of processor time ({percent:.4f}% of one core)")


main()
