"""The window in which a crash makes wiredrop send a batch twice: from the
moment it has read the receiver's acknowledgement of the ZIP (rz's ZRINIT
answering the ZEOF) to the moment its delivery mark is on disk.  Measured
from system-call times (strace -ttt -T) of the real program uploading to
rz through the test modem and board, several runs; beside it, for the same
runs, the time to the moment the ZIP's archive copy was on disk, which was
the only sign of delivery before the mark.

    QM_BIN=build-release/bin /usr/bin/python3 bench/uploader/delivery_window.py [--runs 7]

strace stops the program at every traced call, which adds some tens of
microseconds to each; the figures are upper bounds.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "uploader"))
from harness import ModemPeer, Store, run_wiredrop  # noqa: E402

BOARD = ["TXT396", "TXT328", "TXT396", "TXT238", "UPLOAD"]
CALLS = "read,openat,fsync,fdatasync,rename"
LINE = re.compile(r"^(?:\d+ +)?(?P<time>\d+\.\d+) (?P<name>\w+)\((?P<args>.*)\) += (?P<result>-?\w+).*<(?P<took>[\d.]+)>$")


def calls(log_path):
    out = []
    for line in open(log_path, encoding="utf-8", errors="replace"):
        match = LINE.match(line.rstrip("\n"))
        if match:
            result = match["result"]
            got = int(result) if result.lstrip("-").isdigit() else 0
            out.append((float(match["time"]), float(match["took"]), match["name"], match["args"], got))
    return out


def one_run():
    store = Store(numbers=list(range(1, 51)))
    log = os.path.join(store.root, "strace.log")
    peer = ModemPeer(board=BOARD, receive_dir=store.received)
    prefix = ["strace", "-qq", "-ttt", "-T", "-y", "-o", log, "-e", "trace=" + CALLS, "--"]
    status, out = run_wiredrop(store, peer, prefix=prefix)
    if status != 0:
        store.cleanup()
        raise SystemExit("wiredrop failed (exit %s):\n%s" % (status, out[-800:]))
    trace = calls(log)
    store.cleanup()
    mark = next(i for i, c in enumerate(trace) if c[2] == "openat" and ".SNT" in c[3])
    # The acknowledgement: the last read from the line before the mark.
    ack = max(i for i in range(mark) if trace[i][2] == "read" and "/dev/pts/" in trace[i][3] and trace[i][4] > 0)
    acknowledged = trace[ack][0] + trace[ack][1]
    mark_synced = next(c for c in trace[mark:] if c[2] == "fsync")
    archived = next(i for i, c in enumerate(trace) if c[2] == "rename" and "archive" in c[3])
    archive_synced = next(c for c in trace[archived:] if c[2] == "fsync")
    return (mark_synced[0] + mark_synced[1] - acknowledged) * 1000, (archive_synced[0] + archive_synced[1] - acknowledged) * 1000


def spread(values):
    return "%.2f / %.2f / %.2f" % (min(values), statistics.median(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    marks, archives = [], []
    for _ in range(args.runs):
        mark_ms, archive_ms = one_run()
        marks.append(mark_ms)
        archives.append(archive_ms)
    print(subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())
    print("| from the receiver's acknowledgement to | min / median / max, ms (%d runs) |" % args.runs)
    print("|---|---:|")
    print("| the delivery mark on disk (the window now) | %s |" % spread(marks))
    print("| the archive copy on disk (the only sign of delivery before) | %s |" % spread(archives))


main()
