"""Output throughput of a socket door: a text written through the door on a
DOOR32.SYS telnet connection, against `socat` sending the same file over the
same kind of connection (a loopback TCP socket handed to it the same way).
Runs alternate between the two; the figures are min / median / max.

    cmake --build build-release --target bench_socket
"""

import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

QM_BIN = os.path.abspath(os.environ["QM_BIN"])
RUNS = int(os.environ.get("RUNS", "7"))
IAC = b"\xff"


def door32_sys(handle):
    lines = ["2", str(handle), "38400", "Bench BBS", "1", "BENCH CALLER", "BENCH", "10", "60", "1", "1"]
    return "".join(line + "\r\n" for line in lines).encode()


def connection():
    """A loopback connection: (the BBS's end, the caller's end)."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.create_connection(listener.getsockname())
    bbs, _ = listener.accept()
    listener.close()
    return bbs, caller


def read_to_eof(sock, first=b""):
    """The caller's client: reads as fast as the connection brings bytes."""
    got = len(first)
    tail = first[-64:]
    while True:
        chunk = sock.recv(1 << 20)
        if not chunk:
            return got, tail
        got += len(chunk)
        tail = (tail + chunk)[-64:]


def read_until(sock, marker):
    data = b""
    while marker not in data:
        chunk = sock.recv(65536)
        if not chunk:
            raise SystemExit(f"the connection ended before {marker!r}")
        data += chunk
    return data


def door_once(work, text):
    bbs, caller = connection()
    with open(os.path.join(work, "DOOR32.SYS"), "wb") as f:
        f.write(door32_sys(bbs.fileno()))
    door = subprocess.Popen([os.path.join(QM_BIN, "door_throughput"), text, "DOOR32.SYS", ""], cwd=work,
                            pass_fds=(bbs.fileno(),), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    bbs.close()
    read_until(caller, b"READY")
    start = time.monotonic()
    caller.sendall(b"\r")
    got, tail = read_to_eof(caller)
    seconds = time.monotonic() - start
    door.wait()
    caller.close()
    if b"END-OF-TEXT" not in tail and b"Returning" not in tail:
        raise SystemExit("the door's output did not arrive whole")
    return seconds, got


def socat_once(work, text, block=None):
    """socat with its own block size (8192), or the door's queue size."""
    bbs, caller = connection()
    start = time.monotonic()
    size_option = ["-b", str(block)] if block else []
    socat = subprocess.Popen(["socat"] + size_option + ["-u", f"OPEN:{text},rdonly", f"FD:{bbs.fileno()}"],
                             pass_fds=(bbs.fileno(),), stdin=subprocess.DEVNULL)
    bbs.close()
    got, _ = read_to_eof(caller)
    seconds = time.monotonic() - start
    socat.wait()
    caller.close()
    return seconds, got


def main():
    work = tempfile.mkdtemp(prefix="qmart-bench-socket-")
    text = os.path.join(work, "big.txt")
    # Screen text with colour codes and a 0xFF byte now and then, as a
    # catalog's screens hold.
    line = b"The quick brown fox jumps over the lazy dog; @X0Ecolour@X07 and \xff plain text. 0123\r\n"
    with open(text, "wb") as f:
        f.write(line * (16 * 1024 * 1024 // len(line)))
    size = os.path.getsize(text)
    print(f"load before: {os.getloadavg()}")
    door_s, socat_s, socat_small_s, ratios, small_ratios = [], [], [], [], []
    for _ in range(RUNS):
        d, _ = door_once(work, text)
        s, got = socat_once(work, text)
        s2, got2 = socat_once(work, text, block=2048)
        if got != size or got2 != size:
            raise SystemExit(f"socat sent {got} / {got2} of {size} bytes")
        door_s.append(d)
        socat_s.append(s)
        socat_small_s.append(s2)
        ratios.append(s / d)
        small_ratios.append(s2 / d)
    print(f"load after: {os.getloadavg()}")
    shutil.rmtree(work)

    def mmm(values, fmt):
        return " / ".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))

    print(f"{size / 1e6:.1f} MB, {RUNS} interleaved runs each, min / median / max:")
    print(f"  door through telnet: {mmm(door_s, '{:.3f}')} s")
    print(f"  socat:               {mmm(socat_s, '{:.3f}')} s")
    print(f"  socat -b 2048:       {mmm(socat_small_s, '{:.3f}')} s")
    print(f"  ratio socat time / door time: {mmm(ratios, '{:.2f}')} (goal at least 0.8)")
    print(f"  ratio with socat writing 2048 bytes at a time: {mmm(small_ratios, '{:.2f}')}")


if __name__ == "__main__":
    sys.exit(main())
