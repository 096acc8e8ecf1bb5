"""qmart-setup and the rule files: readable text in, QMART.STD / QMART.WGT /
QMART.PNT out, and back, checked byte for byte and by an independent decoder."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.environ.get("QM_SOURCE", ""), "tests", "lib"))
from qmart_harness import check, run_tests  # noqa: E402

SETUP = os.path.join(os.environ.get("QM_BIN", ""), "qmart-setup")
KEY = b"JOURNEYED"


def setup(*args, cwd):
    return subprocess.run([SETUP, *args], cwd=cwd, capture_output=True, text=True)


def unscramble(data):
    """Lines of a scrambled rule file, decoded without the store's code."""
    lines = []
    for raw in data.split(b"\r\n")[:-1]:
        lines.append(bytes(c if c == KEY[i % 9] else c ^ KEY[i % 9] for i, c in enumerate(raw)).decode("ascii"))
    return lines


def columns(line, width, count):
    return [line[i * width:(i + 1) * width].strip() for i in range(count)]


CASES = [
    # kind, file, text form, what the file must hold
    ("handling", "QMART.STD",
     "cod 3.50\nmoney_order 0\ncredit_card 12.5\ncheck 1.25\n",
     lambda data: [data[i:i + 6].split(b"\0")[0] for i in range(0, 24, 6)] == [b"3.5", b"0", b"12.5", b"1.25"]
     and len(data) == 24),
    ("weight", "QMART.WGT",
     "1 5.00 10 0.05 N\n2 9.50 0 0 Y\n5 -1 99999 .125 N\n",
     lambda data: [(float(c[0] or 0), int(c[1] or 0), float(c[2] or 0))
                   for c in (columns(l, 5, 3) for l in unscramble(data))]
     == [(5.0, 10, 0.05), (9.5, 0, 0.0), (0, 0, 0), (0, 0, 0), (-1.0, 99999, 0.125)]
     and [l[15:16] for l in unscramble(data)][1] == "Y"),
    ("breaks", "QMART.PNT",
     "1 1000 0.12\n2 5000 0.10\n10 99999 -0.5\n",
     lambda data: [float(x or 0) for x in columns(unscramble(data)[0], 5, 4)] == [1000, 0.12, 5000, 0.10]
     and [float(x or 0) for x in columns(unscramble(data)[1], 5, 10)][8:] == [99999, -0.5]),
]


def test_round_trips():
    for kind, name, form, holds in CASES:
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "in.txt"), "w") as f:
                f.write(form)
            r = setup("write", kind, "in.txt", cwd=d)
            check(r.returncode == 0, f"{kind}: write failed: {r.stderr}")
            first = open(os.path.join(d, name), "rb").read()
            check(holds(first), f"{kind}: {name} does not hold the values: {first!r}")
            r = setup("dump", kind, "-o", "out.txt", cwd=d)
            check(r.returncode == 0, f"{kind}: dump failed: {r.stderr}")
            os.rename(os.path.join(d, name), os.path.join(d, "first"))
            r = setup("write", kind, "out.txt", name.lower(), cwd=d)
            check(r.returncode == 0, f"{kind}: writing the dump back failed: {r.stderr}")
            second = open(os.path.join(d, name.lower()), "rb").read()
            check(first == second, f"{kind}: dump and write do not give the same file back")


def test_refusals_leave_the_file_alone():
    bad = [
        ("handling", "QMART.STD", "cod 123456\n", "fit"),
        ("handling", "QMART.STD", "postage 1\n", "line 1"),
        ("weight", "QMART.WGT", "6 1 1 1 N\n", "line 1"),
        ("weight", "QMART.WGT", "1 abc 1 1 N\n", "line 1"),
        ("breaks", "QMART.PNT", "1 1000\n1 2000 0.1\n", "line"),
    ]
    for kind, name, form, says in bad:
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, name), "wb") as f:
                f.write(b"old")
            with open(os.path.join(d, "in.txt"), "w") as f:
                f.write(form)
            r = setup("write", kind, "in.txt", cwd=d)
            check(r.returncode == 1, f"{kind} {form!r}: status {r.returncode}, wanted 1")
            check(says in r.stderr, f"{kind} {form!r}: message {r.stderr!r} does not say {says!r}")
            check(open(os.path.join(d, name), "rb").read() == b"old", f"{kind} {form!r}: {name} was changed")
    with tempfile.TemporaryDirectory() as d:
        r = setup("dump", "weight", cwd=d)
        check(r.returncode == 1 and "QMART.WGT" in r.stderr, f"dump of a missing file: {r.returncode} {r.stderr!r}")


def test_examples_are_valid():
    src = os.environ["QM_SOURCE"]
    for kind, text in (("handling", "qmart.std.txt"), ("weight", "qmart.wgt.txt"), ("breaks", "qmart.pnt.txt")):
        with tempfile.TemporaryDirectory() as d:
            r = setup("write", kind, os.path.join(src, "examples", "config", text), cwd=d)
            check(r.returncode == 0, f"examples/config/{text}: {r.stderr}")


run_tests(test_round_trips, test_refusals_leave_the_file_alone, test_examples_are_valid)
