#!/usr/bin/python3
"""Line efficiency of our ZMODEM sender in each of its modes beside lrzsz's sz,
all sending to rz.

    QM_BIN=<release build>/bin /usr/bin/python3 bench/zmodem/run_bench.py [--runs 5] [--only slow|fast|pty]

Efficiency = file bytes / (line capacity in bytes a second x transfer time),
with 10 bits a byte.  The transfer time runs from the start of the sender to
the moment the receiver's ZFIN (its answer to the sender's) reaches the
sender, as the relay records it.  On rate-limited lines the senders of one round run side by side, each
on its own relay (they are bound by the line, not by the processors), and the
order they start in turns from round to round.  Unthrottled, they run one
after the other, in turns, and the figure is KiB/s.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "zmodem"))
import zmodem_harness as zh  # noqa: E402

SENDERS = [("standard", ["--mode", "standard"]), ("stream", ["--mode", "stream"]),
           ("stream-8k", ["--mode", "stream-8k"]), ("sz", None)]


def random_data(size):
    return random.Random(1).randbytes(size)


def text_data(size):
    """Printable lines with CR LF, like a report or a listing."""
    rng = random.Random(2)
    words = ("check store order total amount paid bank account quill number date name city "
             "state zip phone memo void 1995 12.50 #104 (net) - : / ' \"").split()
    out = bytearray()
    while len(out) < size:
        out += " ".join(rng.choice(words) for _ in range(rng.randrange(4, 14))).encode() + b"\r\n"
    return bytes(out[:size])


def transfer(sender, args, data, rate, latency, results):
    relay_args = ["--rate", str(rate), "--latency", str(latency)]
    tool_args = []
    if args is not None:
        tool_args = list(args) + (["--bps", str(rate)] if rate else [])
        if rate and rate <= 19200:
            tool_args.append("--slow")  # as wiredrop does at 19,200 and below
    t = zh.run({"bench.bin": data}, relay_args=relay_args, tool_args=tool_args,
               sender="tool" if args is not None else "sz", timeout=900, settle=35)
    # The session is over for the sender once the receiver's ZFIN has reached
    # it; the "OO" after it is not waited for, so a sender that exits at once
    # and one that drains its line are timed alike.
    end = t.stats.get("zfin_reply") or min(t.finished, t.stats.get("receiver_end") or t.finished)
    ok = t.received.get("bench.bin") == data
    results[sender] = (end - t.started, ok)


def load():
    return open("/proc/loadavg").read().split()[:3]


def spread(values, fmt):
    return "/".join(fmt % v for v in (min(values), statistics.median(values), max(values)))


def verdict(ours, theirs, ahead):
    """Met when our minimum and median both reach sz's (pass them, if ahead)."""
    lo, mid = min(ours), statistics.median(ours)
    slo, smid = min(theirs), statistics.median(theirs)
    if ahead:
        return "met" if lo > slo and mid > smid else "not met"
    return "met" if lo >= slo and mid >= smid else "not met"


def rate_limited(rows, runs):
    print("| line | latency | data | sender | efficiency min/median/max | goal |")
    print("|---|---:|---|---|---|---|")
    for rate, latency, kind, size in rows:
        data = random_data(size) if kind == "random" else text_data(size)
        figures = {name: [] for name, _ in SENDERS}
        for run in range(runs):
            order = SENDERS[run % len(SENDERS):] + SENDERS[:run % len(SENDERS)]
            results = {}
            jobs = [threading.Thread(target=transfer, args=(name, args, data, rate, latency, results))
                    for name, args in order]
            for j in jobs:
                j.start()
            for j in jobs:
                j.join()
            for name, (seconds, ok) in results.items():
                if not ok:
                    print(f"<!-- {name} run {run}: FILE DIFFERS -->", flush=True)
                figures[name].append(len(data) / (rate / 10 * seconds))
        for name, _ in SENDERS:
            goal = ""
            if name.startswith("stream"):
                goal = "at least sz: " + verdict(figures[name], figures["sz"], False)
                if name == "stream-8k" and rate <= 19200:
                    goal += "; ahead of sz: " + verdict(figures[name], figures["sz"], True)
            print(f"| {rate:,} | {latency} ms | {kind} | {name} | {spread(figures[name], '%.3f')} | {goal} |",
                  flush=True)


def unthrottled(size, standard_size, runs):
    """The standard mode pauses a tick after every block, so it gets a
    smaller file: its figure is per second all the same."""
    data = random_data(size)
    small = data[:standard_size]
    figures = {name: [] for name, _ in SENDERS}
    for run in range(runs):
        order = SENDERS[run % len(SENDERS):] + SENDERS[:run % len(SENDERS)]
        for name, args in order:
            results = {}
            payload = small if name == "standard" else data
            transfer(name, args, payload, 0, 0, results)
            seconds, ok = results[name]
            if not ok:
                print(f"<!-- {name} run {run}: FILE DIFFERS -->", flush=True)
            figures[name].append(len(payload) / 1024 / seconds)
    print("| sender | KiB/s min/median/max | median against sz |")
    print("|---|---|---:|")
    sz_median = statistics.median(figures["sz"])
    for name, _ in SENDERS:
        print(f"| {name} | {spread(figures[name], '%.0f')} | {statistics.median(figures[name]) / sz_median:.2f} |",
              flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--slow-kib", type=int, default=48, help="file size at 19,200 bit/s")
    ap.add_argument("--fast-kib", type=int, default=128, help="file size at 115,200 bit/s")
    ap.add_argument("--pty-kib", type=int, default=16384, help="file size unthrottled")
    ap.add_argument("--pty-standard-kib", type=int, default=256,
                    help="file size unthrottled for the standard mode")
    ap.add_argument("--only", choices=("slow", "fast", "pty"), help="one group of rows")
    args = ap.parse_args()

    print("load before:", " ".join(load()), flush=True)
    print(subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip(), flush=True)
    rows = []
    if args.only in (None, "slow"):
        rows += [(19200, lat, kind, args.slow_kib * 1024) for lat in (0, 20, 100) for kind in ("random", "text")]
    if args.only in (None, "fast"):
        rows += [(115200, lat, kind, args.fast_kib * 1024) for lat in (0, 20, 100) for kind in ("random", "text")]
    if rows:
        rate_limited(rows, args.runs)
    if args.only in (None, "pty"):
        print(f"\nUnthrottled pseudo-terminal, {args.pty_kib} KiB of random data "
              f"({args.pty_standard_kib} KiB for the standard mode)\n")
        unthrottled(args.pty_kib * 1024, args.pty_standard_kib * 1024, args.runs)
    print("\nload after:", " ".join(load()))
    print(subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())


if __name__ == "__main__":
    main()
