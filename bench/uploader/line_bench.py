"""How much of a modem line the whole uploader turns into ZIP bytes: the real
wiredrop (serial port layer, script layer and ZMODEM sender) on a pseudo-
terminal, its upload carried to rz at a fixed line rate, beside lrzsz's sz
sending the same ZIP through the same relay.

    QM_BIN=build-release/bin /usr/bin/python3 bench/uploader/line_bench.py [--kib 256]
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "uploader"))
import store_fixture  # noqa: E402
from harness import ModemPeer, Store, run_wiredrop  # noqa: E402
from modem_peer import relay_to_rz  # noqa: E402

BOARD = ["TXT259", "TXT396", "TXT328", "TXT396", "TXT238"]


def random_table(store, kib):
    """A checks table of random printable records: it packs to a ZIP of
    about 80 % of its size."""
    rng = random.Random(7)
    count = kib * 1024 // store_fixture.RECORD_LENGTH
    records = b"".join(b" " + bytes(rng.randrange(33, 127) for _ in range(store_fixture.RECORD_LENGTH - 1))
                       for _ in range(count))
    with open(store.table_path, "wb") as f:
        f.write(store_fixture.table_header(count) + records + b"\x1a")


def wiredrop_run(kib, bps, speed_text):
    store = Store(line_speed=speed_text)
    random_table(store, kib)
    peer = ModemPeer(board=BOARD + [("UPLOAD", {"rate": bps / 10 if bps else None, "limit": 900})],
                     receive_dir=store.received)
    status, out = run_wiredrop(store, peer, timeout=900)
    size = os.path.getsize(os.path.join(store.archive, store.zip_name)) if status == 0 else 0
    seconds = peer.rz_ended - peer.rz_started
    zip_copy = tempfile.mktemp(suffix=".zip")
    if status == 0:
        shutil.copy(os.path.join(store.archive, store.zip_name), zip_copy)
    store.cleanup()
    return status, size, seconds, zip_copy


def sz_run(zip_path, bps):
    work = tempfile.mkdtemp()
    recv = os.path.join(work, "recv")
    os.mkdir(recv)
    shutil.copy(zip_path, os.path.join(work, "A.ZIP"))
    sz = subprocess.Popen(["sz", "-q", "A.ZIP"], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    started = time.monotonic()
    relay_to_rz(sz.stdout.fileno(), sz.stdin.fileno(), recv, rate=bps / 10 if bps else None, limit=900)
    seconds = time.monotonic() - started
    sz.wait(10)
    ok = open(os.path.join(recv, "A.ZIP"), "rb").read() == open(zip_path, "rb").read()
    shutil.rmtree(work)
    return ok, seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kib", type=int, default=256, help="size of the checks table")
    args = parser.parse_args()
    print("| line | sender | ZIP bytes | seconds | efficiency |")
    print("|---|---|---:|---:|---:|")
    for bps, speed_text in ((19200, "19200"), (None, "115200")):
        status, size, seconds, zip_copy = wiredrop_run(args.kib, bps, speed_text)
        line = "%s bit/s" % format(bps, ",") if bps else "relay unlimited, port at 115,200"
        if status != 0:
            print("| %s | wiredrop | failed (exit %s) | | |" % (line, status))
            continue
        ok, sz_seconds = sz_run(zip_copy, bps)
        os.unlink(zip_copy)
        for who, secs in (("wiredrop", seconds), ("sz", sz_seconds if ok else float("nan"))):
            eff = size / (bps / 10 * secs) if bps else size / 1024 / secs
            print("| %s | %s | %d | %.2f | %s |" % (line, who, size, secs,
                                                  "%.3f" % eff if bps else "%.0f KiB/s" % eff))


if __name__ == "__main__":
    main()
