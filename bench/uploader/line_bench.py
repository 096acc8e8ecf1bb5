"""How much of a modem line the whole uploader turns into ZIP bytes: the real
wiredrop (serial port layer, script layer and ZMODEM sender) on a pseudo-
terminal, its upload carried to rz at a fixed line rate, beside lrzsz's sz
sending the same ZIP through the same relay.

    QM_BIN=build-release/bin /usr/bin/python3 bench/uploader/line_bench.py [--kib 64] [--runs 5]

Each round runs wiredrop in its three ZMODEM modes side by side (each with its
own modem, board and line), then sz on the same ZIP through the same kind of
relay; figures are min/median/max over the rounds.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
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


def wiredrop_run(kib, bps, speed_text, mode, results):
    store = Store(line_speed=speed_text)
    random_table(store, kib)
    peer = ModemPeer(board=BOARD + [("UPLOAD", {"rate": bps / 10 if bps else None, "limit": 900})],
                     receive_dir=store.received)
    status, out = run_wiredrop(store, peer, timeout=900, args=["--zmodem=" + mode, store.store, "1"])
    size = os.path.getsize(os.path.join(store.archive, store.zip_name)) if status == 0 else 0
    seconds = peer.rz_ended - peer.rz_started
    zip_copy = tempfile.mktemp(suffix=".zip")
    if status == 0:
        shutil.copy(os.path.join(store.archive, store.zip_name), zip_copy)
    store.cleanup()
    results[mode] = (status, size, seconds, zip_copy)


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


MODES = ("standard", "stream", "stream-8k")


def spread(values, fmt):
    return "/".join(fmt % v for v in (min(values), statistics.median(values), max(values)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kib", type=int, default=64, help="size of the checks table")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    print("load before:", open("/proc/loadavg").read().strip(), flush=True)
    print("| line | sender | ZIP bytes | seconds min/median/max | efficiency min/median/max |")
    print("|---|---|---:|---|---|")
    for bps, speed_text in ((19200, "19200"), (None, "115200")):
        line = "%s bit/s" % format(bps, ",") if bps else "relay unlimited, port at 115,200"
        seconds = {who: [] for who in MODES + ("sz",)}
        size = 0
        for run in range(args.runs):
            # The three modes side by side, each on its own line, then sz on the same ZIP.
            results = {}
            jobs = [threading.Thread(target=wiredrop_run, args=(args.kib, bps, speed_text, mode, results))
                    for mode in MODES]
            for j in jobs:
                j.start()
            for j in jobs:
                j.join()
            for mode in MODES:
                status, size, secs, zip_copy = results[mode]
                if status != 0:
                    print("<!-- %s %s run %d: failed (exit %s) -->" % (line, mode, run, status), flush=True)
                    continue
                seconds[mode].append(secs)
            ok, sz_seconds = sz_run(results[MODES[0]][3], bps)
            if ok:
                seconds["sz"].append(sz_seconds)
            for mode in MODES:
                if os.path.exists(results[mode][3]):
                    os.unlink(results[mode][3])
        for who in MODES + ("sz",):
            if not seconds[who]:
                continue
            rates = [size / (bps / 10 * s) if bps else size / 1024 / s for s in seconds[who]]
            shown = spread(rates, "%.3f") if bps else spread(rates, "%.0f") + " KiB/s"
            print("| %s | %s | %d | %s | %s |" % (line, who if who == "sz" else "wiredrop " + who, size,
                                                  spread(seconds[who], "%.2f"), shown), flush=True)
    print("load after:", open("/proc/loadavg").read().strip())


if __name__ == "__main__":
    main()
