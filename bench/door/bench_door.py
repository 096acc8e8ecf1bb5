"""The door's benchmarks: processor time idling at the menu, output throughput
against cat, and the time from start to the title; and the same throughput and
idle time with the sysop's console (qmart-console) attached.  Run on a release
build:

    cmake --build build-release --target bench_door
    QM_BIN=build-release/bin /usr/bin/python3 bench/door/bench_door.py console   # the console's part alone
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

QM_BIN = os.path.abspath(os.environ["QM_BIN"])  # the children start in their stores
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
        _, _, usage = os.wait4(self.pid, 0)
        self.cpu_used = usage.ru_utime + usage.ru_stime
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
        size, door_s, cat_s, _ = throughput_once(megabytes)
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
    return size, door_seconds, cat_seconds, door.cpu_used


def wait_for_file(path, timeout=10):
    end = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > end:
            raise SystemExit(f"{path} did not appear")
        time.sleep(0.01)


def attach_console(d, node="1"):
    """qmart-console attached to the node's call, its first screen read."""
    wait_for_file(os.path.join(d, f"qmart-console-{node}.sock"))
    console = PtyChild([os.path.join(QM_BIN, "qmart-console"), node], d)
    console.read_until(b"ALT-H=Help")
    return console


def drain_both(door, console):
    """Reads the door's and the console's terminals as fast as they write,
    until the door's ends."""
    open_fds = {door.fd: door, console.fd: console}
    while door.fd in open_fds:
        ready, _, _ = select.select(list(open_fds), [], [], 5)
        for fd in ready:
            try:
                chunk = os.read(fd, 1 << 20)
            except OSError:
                chunk = b""
            if chunk:
                open_fds[fd].data += chunk
            else:
                del open_fds[fd]


def throughput_with_console_once(megabytes):
    """The door's seconds for the text with one console attached and read,
    and its processor time."""
    d = store()
    text = os.path.join(d, "big.txt")
    line = b"The quick brown fox jumps over the lazy dog; @X0Ecolour@X07 and plain text. 0123\r\n"
    with open(text, "wb") as f:
        f.write(line * (megabytes * 1024 * 1024 // len(line)))
    door = PtyChild([os.path.join(QM_BIN, "door_throughput"), text, "DOOR.SYS", "PORT:STD:0"], d)
    door.read_until(b"READY")
    console = attach_console(d)
    start = time.monotonic()
    os.write(door.fd, b"\r")
    drain_both(door, console)
    door_seconds = time.monotonic() - start
    door.wait()
    console.drain_to_eof()
    console.wait()
    if b"END-OF-TEXT" not in door.data[-200:]:
        raise SystemExit("the door's output did not arrive whole")
    shutil.rmtree(d)
    return door_seconds, door.cpu_used


def cat_once(megabytes):
    d = store()
    text = os.path.join(d, "big.txt")
    line = b"The quick brown fox jumps over the lazy dog; @X0Ecolour@X07 and plain text. 0123\r\n"
    with open(text, "wb") as f:
        f.write(line * (megabytes * 1024 * 1024 // len(line)))
    start = time.monotonic()
    cat = PtyChild(["/bin/sh", "-c", f"stty raw -echo; exec cat '{text}'"], d)
    cat.drain_to_eof()
    seconds = time.monotonic() - start
    cat.wait()
    shutil.rmtree(d)
    return seconds


def spread(values):
    return f"{min(values):.3f} / {statistics.median(values):.3f} / {max(values):.3f}"


def console_throughput(megabytes=16, runs=7):
    """Interleaved runs of the door with a console attached, the door alone and
    cat; min / median / max of each, of the ratio cat / door-with-console
    taken from the same round, and of the door's processor time with and
    without the console (what the console costs the door, whatever the
    machine's load does to the seconds)."""
    with_console, alone, cat, ratios, cpu_with, cpu_alone = [], [], [], [], [], []
    for _ in range(runs):
        c, c_cpu = throughput_with_console_once(megabytes)
        _, a, _, a_cpu = throughput_once(megabytes)
        k = cat_once(megabytes)
        with_console.append(c)
        alone.append(a)
        cat.append(k)
        ratios.append(k / c)
        cpu_with.append(c_cpu)
        cpu_alone.append(a_cpu)
    return with_console, alone, cat, ratios, cpu_with, cpu_alone


def idle_cpu_with_console(seconds=30):
    """Processor time of the door and an attached console, both waiting at
    the menu."""
    d = store()
    door = PtyChild([os.path.join(QM_BIN, "qmart"), "DOOR.SYS", "PORT:STD:0"], d)
    door.read_until(b"Press (Enter)")
    os.write(door.fd, b"\r")
    door.read_until(b"Enter Selection - ")
    console = attach_console(d)
    time.sleep(1)  # the console's first screen drawn and read
    before = door.cpu_seconds() + console.cpu_seconds()
    time.sleep(seconds)
    used = door.cpu_seconds() + console.cpu_seconds() - before
    os.write(door.fd, b"8\r")
    drain_both(door, console)
    door.wait()
    console.drain_to_eof()
    console.wait()
    shutil.rmtree(d)
    return used, used / seconds * 100


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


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
    if sys.argv[1:] == ["console"]:  # only the measures with a console attached
        return console_main()
    median, worst = start_to_title()
    print(f"start to title: median {median * 1000:.1f} ms, worst {worst * 1000:.1f} ms (20 runs)")
    size, door_s, cat_s = throughput()
    print(f"throughput: {size / 1e6:.1f} MB through the door in {door_s:.2f} s "
          f"({size / door_s / 1e6:.1f} MB/s), cat {cat_s:.2f} s ({size / cat_s / 1e6:.1f} MB/s), "
          f"ratio {cat_s / door_s:.2f}")
    used, percent = idle_cpu()
    print(f"idle at the menu for 30 s: {used * 1000:.1f} ms of processor time ({percent:.4f}% of one core)")
    console_main()


def console_main():
    print(f"load before the console runs: {load()}")
    with_console, alone, cat, ratios, cpu_with, cpu_alone = console_throughput()
    print("with a console attached, 7 interleaved rounds, seconds min / median / max:")
    print(f"  door with console {spread(with_console)}, door alone {spread(alone)}, cat {spread(cat)}")
    print(f"  ratio cat / door with console: {spread(ratios)}")
    print(f"  the door's processor time: with console {spread(cpu_with)}, alone {spread(cpu_alone)}")
    used, percent = idle_cpu_with_console()
    print(f"idle at the menu for 30 s with a console attached: {used * 1000:.1f} ms of processor time, "
          f"door and console together ({percent:.4f}% of one core)")
    print(f"load after: {load()}")


if __name__ == "__main__":
    main()
