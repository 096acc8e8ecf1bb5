"""Text search over a 32,767-record catalog, timed as the caller sees it: from
the moment the search text is sent to the moment the first page of hits is
complete (the item prompt arrives), compared with reading the table once.

The catalog comes from 2qmart (an Infotel price list of 32,767 records in a
dozen categories); the search text occurs only in the last three records, so
the first page of hits is the whole scan.  Run through `bench_store`."""

import os
import select
import statistics
import subprocess
import sys
import time

from qmart_harness import Session
from store_fixture import answer, big_store, settle

COUNT = 32767
RUNS = 15
ITEM_PROMPT = b"S\x1b[0;1;37;40m)tock No.   "


def record(i):
    desc = "NEEDLE IN THE HAYSTACK" if i >= COUNT - 3 else f"PART NUMBER {i:05d} WIDGET"
    return (f"GROUP {i % 12:02d}", f"P{i:06d}", desc, "", 10.0 + i % 100)


def wait_bytes(s, data, timeout=60):
    """The moment `data` arrives; the bytes go to the screen emulator only
    afterwards, so its parsing is not timed."""
    fd = s.child.child_fd
    got = bytearray()
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.0005)
        if ready:
            got += os.read(fd, 65536)
            if got.find(data) >= 0:
                moment = time.perf_counter()
                s.screen.feed(bytes(got))
                return moment
    raise SystemExit("the first page of hits never came")


def raw_read(path):
    start = time.perf_counter()
    with open(path, "rb", buffering=0) as f:
        while f.read(1 << 20):
            pass
    return time.perf_counter() - start


def main():
    table_scan = sys.argv[1]
    store = big_store(COUNT, record)
    with store:
        dbf = store.path("QMART.DBF")
        raw = statistics.median(raw_read(dbf) for _ in range(RUNS))
        scans = [float(subprocess.run([table_scan, store.dir, "QMART"], stdout=subprocess.PIPE,
                                      check=True).stdout.split()[0]) for _ in range(RUNS)]
        scan = statistics.median(scans)
        searches = []
        with Session(store, ["DOOR.SYS", "PORT:STD:0"]) as s:
            s.pass_title()
            answer(s, "1", "M)ain Menu:")
            for _ in range(RUNS):
                answer(s, "S", "to search for?")
                settle(s, 0.1)
                s.child.delaybeforesend = None  # pexpect waits 50 ms before a send otherwise
                sent = time.perf_counter()
                s.send("NEEDLE\r")
                searches.append(wait_bytes(s, ITEM_PROMPT) - sent)
                answer(s, "F", "M)ain Menu:")
                settle(s, 0.1)
        search = statistics.median(searches)
        size = os.path.getsize(dbf)
        print(f"catalog: {COUNT} records, QMART.DBF {size / 1e6:.1f} MB (in the page cache)")
        print(f"raw read of QMART.DBF:          {raw * 1e3:8.1f} ms")
        print(f"every record through tables/:   {scan * 1e3:8.1f} ms")
        print(f"text search, answer to page:    {search * 1e3:8.1f} ms  (runs: "
              + ", ".join(f"{x * 1e3:.0f}" for x in searches) + ")")
        print(f"ratio to the record read:       {search / scan:8.2f}  (best run {min(searches) / min(scans):.2f})")
        print(f"ratio to the raw read:          {search / raw:8.1f}")


if __name__ == "__main__":
    main()
