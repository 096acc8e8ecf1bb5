"""The door's benchmarks: processor time idling at the menu, output throughput
against cat, and the time from start to the title; and the same throughput and
idle time with the sysop's console (qmart-console) attached.  Run on a release
build:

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
import tty

QM_BIN = os.path.abspath(os.environ["QM_BIN"])  # the children start in their stores
DOOR_SYS = "".join(line + "\r\n" for line in [
    "COM1:", "14400", "8", "1", "38400", "Y", "N", "N", "N", "JOHN Q PUBLIC", "SPRINGFIELD, IL",
    "", "", "", "110", "1", "01-01-94", "3600", "60", "GR", "24", "N", "", "1", "12-31-99", "42",
    "Z", "0", "0", "0", "0"]).encode()
QMART_CNF = bytearray(1377)
QMART_CNF[1012:1013] = b"Y"


class PtyChild:
    """A program on a pseudo-terminal, read as fast as it writes."""

    def __init__(self, argv, cwd, raw=False):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            if raw:
                tty.setraw(0)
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


def cpu_after_exit(child):
    """Processor time (user + system) of a child that ran to its end."""
    _, _, usage = os.wait4(child.pid, 0)
    os.close(child.fd)
    return usage.ru_utime + usage.ru_stime


def make_text(d, megabytes):
    text = os.path.join(d, "big.txt")
    line = b"The quick brown fox jumps over the lazy dog; @X0Ecolour@X07 and plain text. 0123\r\n"
    with open(text, "wb") as f:
        f.write(line * (megabytes * 1024 * 1024 // len(line)))
    return text


def door_once(d, text):
    """Seconds from Enter to the end of the door's output, the door's
    processor time over the same span, and the bytes it sent."""
    door = PtyChild([os.path.join(QM_BIN, "door_throughput"), text, "DOOR.SYS", "PORT:STD:0"], d)
    door.read_until(b"READY")
    door.data.clear()
    before = door.cpu_seconds()  # start-up and reading the text are not output
    start = time.monotonic()
    os.write(door.fd, b"\r")
    door.drain_to_eof()
    seconds = time.monotonic() - start
    cpu = cpu_after_exit(door) - before
    if b"END-OF-TEXT" not in door.data[-200:]:
        raise SystemExit("the door's output did not arrive whole")
    return seconds, cpu, bytes(door.data)


def cat_once(d, path):
    """cat of a file to a raw pseudo-terminal: seconds and processor time."""
    start = time.monotonic()
    cat = PtyChild(["/bin/cat", path], d, raw=True)
    cat.drain_to_eof()
    seconds = time.monotonic() - start
    return seconds, cpu_after_exit(cat)


def throughput_runs(runs, megabytes=16):
    """Door, cat of the same text and cat of the door's own output bytes (the
    colour codes expanded), in turns.  Returns lists of (seconds, cpu)."""
    d = store()
    text = make_text(d, megabytes)
    sent = os.path.join(d, "sent.txt")
    door, cat, cat_sent = [], [], []
    for _ in range(runs):
        seconds, cpu, output = door_once(d, text)
        door.append((seconds, cpu))
        if not os.path.exists(sent):
            with open(sent, "wb") as f:
                f.write(output)
        cat.append(cat_once(d, text))
        cat_sent.append(cat_once(d, sent))
    size = os.path.getsize(text)
    shutil.rmtree(d)
    return size, door, cat, cat_sent


class BusyLoops:
    """One busy loop per processor: the machine as a busy BBS host has it."""

    def __init__(self, count):
        self.procs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]

    def stop(self):
        for p in self.procs:
            p.kill()
            p.wait()


def mmm(values, fmt="{:.3f}"):
    return " / ".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))


def report_throughput(title, runs, busy):
    load_before = os.getloadavg()[0]
    loops = BusyLoops(os.cpu_count() or 1) if busy else None
    try:
        size, door, cat, cat_sent = throughput_runs(runs)
    finally:
        if loops:
            loops.stop()
    load_after = os.getloadavg()[0]
    print(f"{title}: {runs} interleaved runs, load average {load_before:.1f} before, {load_after:.1f} after"
          " (min / median / max)")
    print(f"  door {mmm([s for s, _ in door])} s, processor {mmm([c for _, c in door], '{:.4f}')} s")
    print(f"  cat  {mmm([s for s, _ in cat])} s, processor {mmm([c for _, c in cat], '{:.4f}')} s")
    print(f"  cat of the door's output bytes {mmm([s for s, _ in cat_sent])} s, "
          f"processor {mmm([c for _, c in cat_sent], '{:.4f}')} s")
    print(f"  throughput ratio (cat time / door time, run by run): "
          f"{mmm([c[0] / dr[0] for c, dr in zip(cat, door)], '{:.2f}')} (goal at least 0.8)")
    print(f"  processor ratio (door / cat, run by run): "
          f"{mmm([dr[1] / c[1] for c, dr in zip(cat, door)], '{:.2f}')} (goal at most 1.2)")
    print(f"  processor ratio against cat of the door's bytes: "
          f"{mmm([dr[1] / c[1] for c, dr in zip(cat_sent, door)], '{:.2f}')}")
    print(f"  ({size / 1e6:.1f} MB of text in, {len(door)} door runs)")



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


def door_with_console_once(d, text):
    """The door's seconds for the text with one console attached and read,
    and its processor time over the same span."""
    door = PtyChild([os.path.join(QM_BIN, "door_throughput"), text, "DOOR.SYS", "PORT:STD:0"], d)
    door.read_until(b"READY")
    console = attach_console(d)
    door.data.clear()
    before = door.cpu_seconds()
    start = time.monotonic()
    os.write(door.fd, b"\r")
    drain_both(door, console)
    seconds = time.monotonic() - start
    cpu = cpu_after_exit(door) - before
    console.drain_to_eof()
    console.wait()
    if b"END-OF-TEXT" not in door.data[-200:]:
        raise SystemExit("the door's output did not arrive whole")
    return seconds, cpu


def console_throughput(runs=7, megabytes=16):
    """Interleaved rounds of the door with a console attached, the door alone
    and cat; each a list of (seconds, processor time)."""
    d = store()
    text = make_text(d, megabytes)
    with_console, alone, cat = [], [], []
    for _ in range(runs):
        with_console.append(door_with_console_once(d, text))
        seconds, cpu, _ = door_once(d, text)
        alone.append((seconds, cpu))
        cat.append(cat_once(d, text))
    shutil.rmtree(d)
    return with_console, alone, cat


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


def console_main(runs=7):
    print(f"load average before the console runs: {os.getloadavg()[0]:.1f}")
    with_console, alone, cat = console_throughput(runs)
    print(f"with a console attached, {runs} interleaved rounds (min / median / max):")
    print(f"  door with console {mmm([s for s, _ in with_console])} s, door alone {mmm([s for s, _ in alone])} s, "
          f"cat {mmm([s for s, _ in cat])} s")
    print(f"  ratio cat / door with console, round by round: "
          f"{mmm([c[0] / w[0] for c, w in zip(cat, with_console)], '{:.2f}')} (goal at least 0.8)")
    print(f"  the door's processor time: with console {mmm([c for _, c in with_console], '{:.4f}')} s, "
          f"alone {mmm([c for _, c in alone], '{:.4f}')} s")
    used, percent = idle_cpu_with_console()
    print(f"idle at the menu for 30 s with a console attached: {used * 1000:.1f} ms of processor time, "
          f"door and console together ({percent:.4f}% of one core)")
    print(f"load average after: {os.getloadavg()[0]:.1f}")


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
    # RUNS=n: throughput runs per side (at least 5); PARTS=title,quiet,busy,idle,console
    runs = max(5, int(os.environ.get("RUNS", "7")))
    parts = os.environ.get("PARTS", "title,quiet,busy,idle,console").split(",")
    if sys.argv[1:] == ["console"]:  # only the measures with a console attached
        parts = ["console"]
    if "title" in parts:
        median, worst = start_to_title()
        print(f"start to title: median {median * 1000:.1f} ms, worst {worst * 1000:.1f} ms (20 runs)")
    if "quiet" in parts:
        report_throughput("throughput", runs, busy=False)
    if "busy" in parts:
        report_throughput(f"throughput beside {os.cpu_count()} busy loops", runs, busy=True)
    if "idle" in parts:
        used, percent = idle_cpu()
        print(f"idle at the menu for 30 s: {used * 1000:.1f} ms of processor time ({percent:.4f}% of one core)")
    if "console" in parts:
        console_main(runs)


main()
