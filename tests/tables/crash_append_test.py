#!/usr/bin/python3
"""Appends killed at every step that changes a file: a shared table with a
memo field and an index gets two more records, each written whole (memo,
record, key), and the writer is killed on entering each of its
file-changing system calls in turn.  Independent readers then find a sound
table every time: dBASE's count covers only whole records (never a blank
one), every counted record's memo reads back, every key in the index
(Perl XBase's index_dump) names a counted record with that category, and
only the newest record can lack its key.  A later append works on whatever
the crash left."""
import os
import shutil
import subprocess
import sys
import tempfile

import dbfread

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from crash_points import file_changing_calls, run_killed_at  # noqa: E402

TOOL = os.path.join(os.environ["QM_BIN"], "tables_tool")
FIELDS = "CATEGORY:C:15:0 NAME:C:20:0 PRICE:N:10:2 NOTE:M:10:0"
FIRST = [("MODEMS", "FAST MODEM", "199.95", "A modem with a long story " * 30),
         ("CABLES", "NULL MODEM", "4.50", "")]
ADDED = [("PRINTERS", "LASER PRINTER", "899.00", "Pages per minute: 8.\r\nToner included."),
         ("MODEMS", "SLOW MODEM", "49.00", "A memo\tof its own " * 40)]
LATER = ("DISKS", "HARD DISK", "299.00", "40 MB")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def lines(rows):
    return "".join("\t".join(escape(v) for v in row) + "\n" for row in rows).encode()


def tool(*args, stdin=b""):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True)


def make_pristine(work):
    tool_ok = tool("write", os.path.join(work, "CRASH"), stdin=(FIELDS + "\n").encode() + lines(FIRST))
    assert tool_ok.returncode == 0, tool_ok.stderr
    keys = "".join("%d\t%s\n" % (i, row[0]) for i, row in enumerate(FIRST, 1)).encode()
    built = tool("index-build", os.path.join(work, "CRASH"), "15", stdin=keys)
    assert built.returncode == 0, built.stderr


def table_rows(work):
    """(CATEGORY, NAME, PRICE, NOTE) of every counted record, by dbfread.
    dbfread reads on to the end mark; dBASE takes the header's count, and so
    does this (a record past the count is not in the table)."""
    table = dbfread.DBF(os.path.join(work, "CRASH.DBF"), load=True, char_decode_errors="replace")
    rows = []
    for record in table.records[:table.header.numrecords]:
        rows.append((record["CATEGORY"], record["NAME"], "%.2f" % record["PRICE"] if record["PRICE"] is not None
                     else None, record["NOTE"] or ""))
    return rows


def index_entries(work):
    """(key, record) of every entry, by Perl XBase's index_dump."""
    dump = subprocess.run(["index_dump", os.path.join(work, "CRASH.NDX"), "-"], capture_output=True)
    if dump.returncode != 0:
        return None
    entries = []
    for line in dump.stdout.decode().splitlines():
        key, record = line.rsplit(None, 1)
        entries.append((key.rstrip(), int(record)))
    return entries


def expected_rows(count):
    return [(c, n, p, m) for c, n, p, m in (FIRST + ADDED + [LATER])[:count]]


def check_sound(work, label, later_appended):
    rows = table_rows(work)
    count = len(rows)
    whole = check(count >= len(FIRST) and rows == expected_rows(count),
                  "%s: the table holds %d records, not whole ones in order: %r" % (label, count, rows[len(FIRST):]))
    entries = index_entries(work)
    if not check(entries is not None, "%s: index_dump cannot read the index" % label) or not whole:
        return count
    for key, record in entries:
        check(1 <= record <= count and rows[record - 1][0] == key,
              "%s: the key %r names record %d, which is not there with that category" % (label, key, record))
    named = sorted(record for _, record in entries)
    complete = named == list(range(1, count + 1))
    newest_only = named == list(range(1, count)) and not later_appended
    check(complete or newest_only, "%s: the index names records %r of %d" % (label, named, count))
    return count


def main():
    work = tempfile.mkdtemp(prefix="qm-crash-append-")
    pristine = os.path.join(work, "pristine")
    os.mkdir(pristine)
    try:
        make_pristine(pristine)
        run_dir = os.path.join(work, "run")
        append = [TOOL, "append", os.path.join(run_dir, "CRASH"), "CATEGORY"]

        def reset():
            shutil.rmtree(run_dir, ignore_errors=True)
            shutil.copytree(pristine, run_dir)

        reset()
        points = file_changing_calls(append, stdin=lines(ADDED))
        check(len(points) >= 3 * 4 * len(ADDED), "too few file-changing calls found: %r" % points)
        for point in points:
            reset()
            status = run_killed_at(append, point, stdin=lines(ADDED))
            label = "killed at %r" % point
            check(status == 137, "%s: ended with %s, not killed" % (label, status))
            count = check_sound(work=run_dir, label=label, later_appended=False)
            # The next writer appends to whatever the crash left.
            later = tool("append", os.path.join(run_dir, "CRASH"), "CATEGORY", stdin=lines([LATER]))
            check(later.returncode == 0, "%s: a later append fails: %s" % (label, later.stderr))
            rows = table_rows(run_dir)
            check(rows == expected_rows(count) + [LATER], "%s: the later append gives %r" % (label, rows[count:]))
        reset()
        done = subprocess.run(append, input=lines(ADDED))
        check(done.returncode == 0 and check_sound(run_dir, "no crash", False) == len(FIRST) + len(ADDED),
              "an append that is not killed adds every record")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    print("%d crash points, %d failures" % (len(points), len(failures)))
    sys.exit(1 if failures else 0)


main()
