#!/usr/bin/python3
"""Confirmation time of real orders, with the order journal and without it.

    confirm_bench.py REFERENCE-QMART [--runs N] [--orders N] [--rounds N]

QM_BIN names the build under test (its qmart, and the 2qmart and qmart-setup
that make the store); REFERENCE-QMART is qmart built from the commit before
the journal (see README.md).  Both run on the same store, built once.

1. One node: a caller places cash-on-delivery orders of two items, one after
   another; the time from the confirming "Y" to the pause after the
   thank-you screen (the final build: number, archive copy, stock, purchase
   note, customer record, the caller's copies) is taken for each order.
   Runs of the two programs alternate.
2. Eight nodes: eight callers bring their orders to the final screen, all
   confirm at the same moment, and the round ends when the last has its
   pause; orders per second over all rounds, the worst confirmation, and
   the worst wait in a blocking lock call (strace -T on fcntl, F_OFD_SETLKW),
   above all the counter lock: held before only while the number was taken,
   now while the whole order is recorded.  The table library's record and
   table locks are taken by polling and are not in that figure; they are in
   the confirmation times.  Runs of the two programs alternate.
"""

import argparse
import os
import re
import shutil
import statistics
import struct
import sys
import tempfile
import threading
import time

import pexpect

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
os.environ.setdefault("QM_SOURCE", SOURCE)
for sub in ("tests/lib", "tests/store", "tests/ordering"):
    sys.path.insert(0, os.path.join(SOURCE, sub))
from order_fixture import Item, order_store  # noqa: E402
from qmart_harness import QM_BIN, door_sys  # noqa: E402
from raw_caller import play, prompt  # noqa: E402

DOC = "INVOICE @INVNO@ @TYPEORD@ @DATE3@\n@CCNAME@ @STREET@ @CITY@\n@ITEMS@\nTOTAL @TOTAL@\n"
ARC = "ARCHIVE @INVNO@ @CCNAME@\n@ITEMS@\nTOTAL @TOTAL@\n"
NODES = 8
FIELDS = [(2, 26), (28, 26), (80, 31), (111, 31), (142, 26), (168, 12), (180, 16), (196, 16)]


def caller(n):
    return "CALLER NUMBER %d" % n


def customer_file():
    """Every caller known, every form field filled: an order asks only for
    the shipping."""
    def record(number, texts):
        data = bytearray(212)
        struct.pack_into("<H", data, 0, number)
        for (offset, size), text in zip(FIELDS, texts):
            data[offset:offset + len(text)] = text.encode("cp437")[:size - 1]
        return bytes(data)
    out = record(0, ["QUILLMART CUSTOMERS"])
    for n in range(1, NODES + 1):
        out += record(n + 1, [caller(n), "CUSTOMER %d" % n, "%d MAIN ST" % n, "RICHMOND", "VA", "23219",
                              "555-0100", "555-0199"])
    return out


def make_store(root):
    store = order_store([Item("PARTS", "BIG-1", "BIG IRON", 100.0), Item("PARTS", "NUT-2", "SMALL NUT", 2.0)],
                        {1: {"QUANTITY": "999999"}, 2: {"QUANTITY": "999999"}},
                        templates={"DOC.TPL": DOC, "ARC.TPL": ARC}, accept_credit_card="N", accept_cod="Y",
                        ask_tax_exemption="N", handling_cod="N")
    store.write("QMART.USE", customer_file())
    os.chmod(store.path("QMART.USE"), 0o600)
    for n in range(1, NODES + 1):
        store.write("NODE%d/DOOR.SYS" % n, door_sys(node=str(n), name=caller(n)))
    path = os.path.join(root, "store")
    shutil.copytree(store.dir, path)
    shutil.rmtree(store.dir)
    return path


MARK = [("", "Enter Selection - "), ("1", "M)ain Menu:"), ("1", "Select by Number"),
        ("1", "Enter Quantity Desired:"), ("2", "<Return> when completed:"), ("", "Select by Number"),
        ("2", "Enter Quantity Desired:"), ("1", "<Return> when completed:"), ("", "Select by Number"),
        ("F", "M)ain Menu:"), ("M", "Enter Selection - ")]
TO_FINAL = [("6", "Press (Enter)"), ("", "Enter payment method - "), ("1", "Enter Shipping desired:"),
            ("1", "To Continue"), ("C", "Enter Selection - "), ("4", "Press (Enter)"), ("", "Enter your selection?")]


class Caller:
    def __init__(self, qmart, store, node, prefix=()):
        command = list(prefix) + [qmart, "NODE%d/DOOR.SYS" % node, "PORT:STD:0"]
        env = dict(os.environ, LANG="C")
        self.child = pexpect.spawn(command[0], command[1:], cwd=store, env=env, dimensions=(25, 80), timeout=60)
        self.child.expect(prompt("Press (Enter) to continue"))
        play(self.child, MARK)

    def to_final(self):
        play(self.child, TO_FINAL)

    def confirm(self):
        """Confirms; returns the seconds until the pause after the build."""
        start = time.perf_counter()
        self.child.send(b"Y\r")
        self.child.expect(prompt("Press (Enter)"))
        elapsed = time.perf_counter() - start
        # The receipt's download is offered after the order (by builds that
        # have it); F leaves it.
        self.child.send(b"\r")
        if self.child.expect([prompt("Download the Receipt"), prompt("Enter Selection - ")]) == 0:
            play(self.child, [("F", "Enter Selection - ")])
        return elapsed

    def leave(self):
        self.child.send(b"8\r")
        self.child.expect(pexpect.EOF)
        self.child.close()


def one_node(qmart, pristine, work, orders):
    store = os.path.join(work, "one")
    shutil.rmtree(store, ignore_errors=True)
    shutil.copytree(pristine, store)
    c = Caller(qmart, store, 1)
    times = []
    for _ in range(orders):
        c.to_final()
        times.append(c.confirm())
    c.leave()
    shutil.rmtree(store)
    return times


def lock_waits(log_dir):
    """The longest blocking lock call in the strace logs, in seconds."""
    worst = 0.0
    for name in os.listdir(log_dir):
        with open(os.path.join(log_dir, name), errors="replace") as f:
            for line in f:
                if "F_OFD_SETLKW" in line:
                    m = re.search(r"<(\d+\.\d+)>\s*$", line)
                    if m:
                        worst = max(worst, float(m.group(1)))
    return worst


def together(callers, step):
    """Every caller takes a step at the same time."""
    threads = [threading.Thread(target=step, args=(i, c)) for i, c in enumerate(callers)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def eight_nodes(qmart, pristine, work, rounds):
    store = os.path.join(work, "eight")
    logs = os.path.join(work, "logs")
    for d in (store, logs):
        shutil.rmtree(d, ignore_errors=True)
    shutil.copytree(pristine, store)
    os.mkdir(logs)
    callers = [Caller(qmart, store, n, ["strace", "-f", "--seccomp-bpf", "-qq", "-T", "-e", "trace=fcntl", "-o",
                                        os.path.join(logs, "node%d" % n)]) for n in range(1, NODES + 1)]
    total, worst = 0.0, 0.0
    for _ in range(rounds):
        together(callers, lambda i, c: c.to_final())
        times = [0.0] * NODES
        start = time.perf_counter()
        together(callers, lambda i, c: times.__setitem__(i, c.confirm()))
        total += time.perf_counter() - start
        worst = max(worst, max(times))
    for c in callers:
        c.leave()
    waits = lock_waits(logs)
    shutil.rmtree(store)
    shutil.rmtree(logs)
    return NODES * rounds / total, worst, waits


def spread(values):
    values = sorted(values)
    return values[0], statistics.median(values), values[-1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--orders", type=int, default=10)
    parser.add_argument("--rounds", type=int, default=25)
    args = parser.parse_args()
    programs = {"journal": os.path.join(QM_BIN, "qmart"), "before": os.path.abspath(args.reference)}
    work = tempfile.mkdtemp(prefix="qm-confirm-bench-")
    try:
        pristine = make_store(work)
        print("load before:", open("/proc/loadavg").read().strip())
        times = {k: [] for k in programs}
        for _ in range(args.runs):
            for kind, qmart in programs.items():
                times[kind] += one_node(qmart, pristine, work, args.orders)
        print("one node, %d runs of %d orders each, ms from Y to the pause (min / median / max)" % (
            args.runs, args.orders))
        for kind in programs:
            print("  %-8s %7.2f %7.2f %7.2f" % ((kind,) + tuple(1000 * v for v in spread(times[kind]))))
        j, b = spread(times["journal"]), spread(times["before"])
        print("  ratio    %7.2f %7.2f %7.2f" % (j[0] / b[0], j[1] / b[1], j[2] / b[2]))
        print("load:", open("/proc/loadavg").read().strip())

        results = {k: [] for k in programs}
        for _ in range(args.runs):
            for kind, qmart in programs.items():
                results[kind].append(eight_nodes(qmart, pristine, work, args.rounds))
        print("%d nodes x %d orders, confirming together, %d runs each (min / median / max)" % (
            NODES, args.rounds, args.runs))
        for kind in programs:
            rate = spread([r[0] for r in results[kind]])
            worst = spread([1000 * r[1] for r in results[kind]])
            wait = spread([1000 * r[2] for r in results[kind]])
            print("  %-8s orders/s %6.1f %6.1f %6.1f   worst confirmation %6.0f %6.0f %6.0f ms"
                  "   worst lock wait %6.0f %6.0f %6.0f ms" % ((kind,) + rate + worst + wait))
        print("load after:", open("/proc/loadavg").read().strip())
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
