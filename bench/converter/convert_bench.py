"""Benchmark of 2qmart: converts a generated Ingram Micro price list of
32,767 records (a second description, hence a memo, on every second record)
and compares the time with writing the same output bytes sequentially.

    /usr/bin/python3 bench/converter/convert_bench.py BUILD/bin/2qmart [runs]
"""

import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

RECORDS = 32767
OUTPUTS = ("QMART.DBF", "QMART.DBT", "QMART.NDX", "QMART.CAT")

CATALOG_FIELDS = [("VENDOR", "C", 35, 0), ("PART_NO", "C", 7, 0), ("DESCRIPT1", "C", 31, 0),
                  ("DESCRIPT2", "C", 35, 0), ("DEALER", "N", 8, 2), ("WEIGHT", "N", 6, 2),
                  ("CATSUBCAT", "C", 4, 0), ("LISTPRICE", "N", 8, 2)]
MAJORCAT_FIELDS = [("MAJORCAT", "C", 30, 0), ("MAJORNUM", "C", 2, 0)]
NAMES = ["MODEMS", "PRINTERS", "MONITORS", "DISK DRIVES", "SOFTWARE", "NETWORKING", "CABLES",
         "MEMORY", "SCANNERS", "TAPE BACKUP", "SYSTEMS"]


def write_dbf(path, fields, rows):
    record_len = 1 + sum(f[2] for f in fields)
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBBIHH20x", 3, 126, 12, 12, len(rows),
                            32 + 32 * len(fields) + 1, record_len))
        for name, kind, length, decimals in fields:
            f.write(struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), length, decimals))
        f.write(b"\r")
        f.write(b"".join(b" " + row for row in rows))
        f.write(b"\x1a")


def make_price_list(work):
    rng = random.Random(1991)
    vendors = [f"VENDOR {n:03d} CORPORATION" for n in range(250)]
    rows = []
    for i in range(RECORDS):
        second = f"EXTENDED DESCRIPTION {i}" if i % 2 == 0 else ""
        rows.append(b"%-35s%-7s%-31s%-35s%8.2f%6.2f%-4s%8.2f" % (
            rng.choice(vendors).encode(), b"P%06d" % i, f"ITEM NUMBER {i} DESCRIPTION".encode(),
            second.encode(), rng.uniform(1, 9999), rng.uniform(0, 99),
            b"%02d%02d" % (rng.randrange(1, 100), rng.randrange(100)), rng.uniform(1, 9999)))
    write_dbf(os.path.join(work, "CATALOG.DBF"), CATALOG_FIELDS, rows)
    majors = [b"%-30s%2d" % (f"{NAMES[n % len(NAMES)]} {n:02d} (X{n:04d})".encode(), n)
              for n in range(1, 100)]
    write_dbf(os.path.join(work, "MAJORCAT.DBF"), MAJORCAT_FIELDS, majors)


def convert_once(program, work):
    for name in OUTPUTS:
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    # GNU time reports the peak resident size of 2qmart itself (the rusage of
    # a child forked from Python would count Python's pages as well).
    peak_file = os.path.join(work, "peak.txt")
    with open(os.path.join(work, "out.txt"), "wb") as out:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%U %S %M", "-o", peak_file,
                                  program, "INGRAM", ".20", "MAJORCAT"], cwd=work,
                                 stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"2qmart failed: {open(os.path.join(work, 'out.txt'), 'rb').read()!r}")
    with open(peak_file) as f:
        user, system, peak = f.read().split()[-3:]
    return elapsed, int(peak), float(user) + float(system)


def write_sequentially(work, sizes):
    """The same number of bytes per file, written in order and flushed to disk
    once per file, as the converter's files are."""
    block = b"\x20" * 65536
    before = os.times()
    start = time.perf_counter()
    for name, size in sizes.items():
        fd = os.open(os.path.join(work, "seq-" + name), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        left = size
        while left > 0:
            left -= os.write(fd, block[:min(left, len(block))])
        os.fsync(fd)
        os.close(fd)
    elapsed = time.perf_counter() - start
    after = os.times()
    return elapsed, (after.user - before.user) + (after.system - before.system)


def mmm(values):
    return " / ".join(f"{v:.0f}" for v in (min(values), statistics.median(values), max(values)))


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release/bin/2qmart")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    work = tempfile.mkdtemp(prefix="qm-bench-2qmart-")
    try:
        make_price_list(work)
        convert_once(program, work)  # warms the page cache for both sides
        sizes = {name: os.path.getsize(os.path.join(work, name)) for name in OUTPUTS}
        results, baselines = [], []
        load_before = os.getloadavg()[0]
        for _ in range(runs):  # interleaved, so both meet the same disk weather
            results.append(convert_once(program, work))
            baselines.append(write_sequentially(work, sizes))
        baseline = statistics.median(b[0] for b in baselines)
        baseline_cpu = statistics.median(b[1] for b in baselines)
        convert = statistics.median(r[0] for r in results)
        peak_kib = max(r[1] for r in results)
        cpu = statistics.median(r[2] for r in results)
        total = sum(sizes.values())
        print(f"records                 {RECORDS} (memo on every second record)")
        print(f"output bytes            {total} ({', '.join(f'{n} {s}' for n, s in sizes.items())})")
        print(f"2qmart, median of {runs}     {convert * 1000:.0f} ms "
              f"(processor {cpu * 1000:.0f} ms, user and system)")
        print(f"sequential write        {baseline * 1000:.0f} ms "
              f"(processor {baseline_cpu * 1000:.0f} ms)")
        ratios = sorted(r[0] / b[0] for r, b in zip(results, baselines))
        within = sum(1 for r in ratios if r <= 3)
        print(f"ratio of medians        {convert / baseline:.2f} (goal: at most 3)")
        print(f"ratio run by run        {ratios[0]:.2f} / {statistics.median(ratios):.2f} / {ratios[-1]:.2f} "
              f"(min / median / max; {within} of {runs} within 3)")
        print(f"2qmart's processor time {mmm([r[2] * 1000 for r in results])} ms; "
              f"elapsed {mmm([r[0] * 1000 for r in results])} ms; "
              f"sequential write {mmm([b[0] * 1000 for b in baselines])} ms")
        print(f"peak memory             {peak_kib / 1024:.1f} MiB (goal: under 16 MiB)")
        print(f"load average            {load_before:.2f} before, {os.getloadavg()[0]:.2f} after, "
              f"on {os.cpu_count()} processors")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
