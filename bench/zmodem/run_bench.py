#!/usr/bin/python3
"""Line efficiency of our ZMODEM sender beside lrzsz's sz, both sending to rz.

    QM_BIN=<release build>/bin /usr/bin/python3 bench/zmodem/run_bench.py [--size KiB]

Efficiency = file bytes / (line capacity in bytes a second x transfer time),
with 10 bits a byte.  The transfer time runs from the start of the sender to
the end of the session: the receiver's exit or the sender's, whichever comes
first.  The rate-limited runs of both senders go side by side (each on its
own relay); they are bound by the line, not by the processors.
"""

import argparse
import os
import random
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "zmodem"))
import zmodem_harness as zh  # noqa: E402


def transfer(sender, data, rate, latency, results, key):
    relay_args = ["--rate", str(rate), "--latency", str(latency)]
    tool_args = []
    if sender == "tool":
        tool_args = ["--bps", str(rate)] if rate else []
        if rate and rate <= 19200:
            tool_args.append("--slow")
    t = zh.run({"bench.bin": data}, relay_args=relay_args, tool_args=tool_args, sender=sender,
               timeout=600, settle=35)
    end = t.finished
    if t.stats.get("receiver_end"):
        end = min(end, t.stats["receiver_end"])
    seconds = end - t.started
    ok = t.received.get("bench.bin") == data
    results[key] = (seconds, ok, t.stats.get("to_receiver", 0))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--size", type=int, default=256, help="file size in KiB")
    args = ap.parse_args()
    data = random.Random(1).randbytes(args.size * 1024)

    rows = [("19,200 bit/s", 19200, 0), ("115,200 bit/s, 20 ms latency", 115200, 20),
            ("pseudo-terminal, no limit", 0, 0)]
    print(f"{args.size} KiB of random data, to rz")
    print(f"{'line':32} {'sender':7} {'seconds':>8} {'wire bytes':>10} {'efficiency':>10}")
    for label, rate, latency in rows:
        results = {}
        jobs = [threading.Thread(target=transfer, args=(s, data, rate, latency, results, s))
                for s in ("tool", "sz")]
        if rate:
            for j in jobs:
                j.start()
            for j in jobs:
                j.join()
        else:
            for j in jobs:
                j.start()
                j.join()
        for sender in ("tool", "sz"):
            seconds, ok, wire = results[sender]
            name = "ours" if sender == "tool" else "sz"
            if rate:
                eff = len(data) / (rate / 10 * seconds)
                figure = f"{eff:10.3f}"
            else:
                figure = f"{len(data) / seconds / 1024:7.0f} KiB/s"
            print(f"{label:32} {name:7} {seconds:8.2f} {wire:10d} {figure}{'' if ok else '  FILE DIFFERS'}",
                  flush=True)
        if not rate:
            print(f"{'':32} ratio ours/sz: {results['sz'][0] / results['tool'][0]:.4f}")


if __name__ == "__main__":
    main()
