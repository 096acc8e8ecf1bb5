"""Shared helpers for the 2qmart tests: distributor price lists built with
python3-dbf, runs of the real program, and independent readers of what it
wrote (python3-dbfread for fields and memos, Perl XBase for the index)."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import traceback

import dbf
import dbfread

QM_BIN = os.environ.get("QM_BIN", "")
PROGRAM = os.path.abspath(os.path.join(QM_BIN, "2qmart"))

# The distributors' layouts, field for field as their price lists come.
LAYOUTS = {
    "CATALOG.DBF": "VENDOR C(35); PART_NO C(7); DESCRIPT1 C(31); DESCRIPT2 C(35); "
                   "DEALER N(8,2); WEIGHT N(6,2); CATSUBCAT C(4); LISTPRICE N(8,2)",
    "MAJORCAT.DBF": "MAJORCAT C(30); MAJORNUM C(2)",
    "MSDATA.DBF": "DESCRIPTIN C(40); RESELLER N(9,2); MANUFACTUR C(10); "
                  "VENDR_PART C(18); ITEM_WT N(6,2); MSPART C(8)",
    "PRODUCT.DBF": "SKU C(16); DESC C(30); PRICE N(8,2); GROUP C(3); WEIGHT N(8,2)",
    "PRICES.DBF": "PRMNAM C(25); PRIITM C(20); PRDESC C(31); PREDES C(31); PRLSPR N(14,2)",
}

CATALOG_FIELDS = [
    ("CATEGORY", "C", 15, 0), ("NOMENCLA", "C", 35, 0), ("COST", "N", 15, 2),
    ("LASTDATE", "D", 8, 0), ("MARKUP", "N", 10, 3), ("STOCKNO", "C", 25, 0),
    ("VENDER", "C", 25, 0), ("DBVERSION", "C", 15, 0), ("MANUFACTU", "C", 15, 0),
    ("VTAX", "C", 1, 0), ("GST", "C", 1, 0), ("WEIGHT", "N", 10, 3),
    ("GIFNAME", "C", 12, 0), ("QUANTITY", "C", 6, 0), ("TAXABLE", "C", 1, 0),
    ("DBTEXT", "M", 10, 0),
]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


def main(tests):
    """Runs each (name, function) in a scratch directory of its own."""
    if not os.access(PROGRAM, os.X_OK):
        print(f"FAIL: {PROGRAM} is not built")
        sys.exit(1)
    failed = 0
    for test in tests:
        work = tempfile.mkdtemp(prefix="qm-2qmart-")
        try:
            test(work)
            print(f"ok   {test.__name__}")
        except Failure as failure:
            failed += 1
            print(f"FAIL {test.__name__}: {failure}")
        except Exception:  # a broken fixture or reader is a failure too
            failed += 1
            print(f"FAIL {test.__name__}:")
            traceback.print_exc(file=sys.stdout)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failed else 0)


def make_table(work, name, rows, deleted=(), layout=None):
    """Writes a dBASE III table; rows are tuples in field order.  `deleted`
    holds 0-based row positions to mark as deleted."""
    path = os.path.join(work, name)
    table = dbf.Table(path, layout or LAYOUTS[name.upper()], dbf_type="db3")
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(tuple(row))
    for position in deleted:
        dbf.delete(table[position])
    table.close()
    return path


def ingram_row(vendor="", part="", desc1="", desc2="", dealer=0.0, weight=0.0, catsub=""):
    return (vendor, part, desc1, desc2, dealer, weight, catsub, dealer * 1.3)


def poke(path, offset, data):
    """Overwrites bytes of a file in place (for NULs and damage)."""
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


def field_offset(path, field):
    """Offset of `field` inside a record, and the header and record lengths."""
    with open(path, "rb") as f:
        head = f.read(32)
        header_len, record_len = struct.unpack("<HH", head[8:12])
        offset = 1
        while True:
            desc = f.read(32)
            if not desc or desc[0] == 0x0D:
                raise KeyError(field)
            name = desc[:11].split(b"\0")[0].decode()
            if name == field:
                return offset, header_len, record_len
            offset += desc[16]


def poke_field(path, record, field, data):
    """Overwrites the start of one field of record `record` (from 1)."""
    offset, header_len, record_len = field_offset(path, field)
    poke(path, header_len + (record - 1) * record_len + offset, data)


def run(work, *args, answer=None, timeout=60):
    """Runs 2qmart in `work` with its output to a pipe; returns (status, bytes)."""
    result = subprocess.run([PROGRAM, *args], cwd=work, input=answer,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=timeout)
    return result.returncode, result.stdout


def read_catalog(work):
    """The catalog through python3-dbfread: a list of dicts with memos."""
    table = dbfread.DBF(os.path.join(work, "QMART.DBF"), load=True,
                        encoding="cp437")
    return table


def raw_catalog(work):
    """Raw field bytes of every record, to check padding exactly."""
    table = dbfread.DBF(os.path.join(work, "QMART.DBF"), load=True, raw=True)
    return table.records


def check_catalog_layout(work):
    table = read_catalog(work)
    fields = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
    equal(fields, CATALOG_FIELDS, "catalog layout")
    with open(os.path.join(work, "QMART.DBF"), "rb") as f:
        head = f.read(32)
    equal(head[0], 0x83, "catalog version byte (table with memo file)")
    return table


def record_count(work):
    with open(os.path.join(work, "QMART.DBF"), "rb") as f:
        return struct.unpack("<I", f.read(8)[4:8])[0]


def pgdbf_count(work):
    """Records as pgdbf sees them: it checks the header's count strictly."""
    out = subprocess.run(["pgdbf", "-m", os.path.join(work, "QMART.DBT"),
                          os.path.join(work, "QMART.DBF")],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check(out.returncode == 0, "pgdbf refused the catalog: " + out.stderr.decode(errors="replace"))
    text = out.stdout.decode("latin-1")
    start = text.index("COPY ")
    end = text.index("\\.", start)
    return len(text[start:end].splitlines()) - 1


def index_walk(work):
    """(key, record) pairs of QMART.NDX in order, through Perl XBase."""
    out = subprocess.run(["index_dump", "QMART.NDX", "-"], cwd=work,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check(out.returncode == 0, "index_dump failed: " + out.stderr.decode(errors="replace"))
    pairs = []
    for line in out.stdout.decode("latin-1").splitlines():
        key, _, number = line.rpartition(" ")
        if number.isdigit():
            pairs.append((key, int(number)))
    return pairs


PERL_SEEK = r'''
use XBase;
my $t = XBase->new("QMART.DBF") or die XBase->errstr;
my $c = $t->prepare_select_with_index("QMART.NDX", "STOCKNO")
    or die $t->errstr;
$c->find_eq($ARGV[0]);
while (my @r = $c->fetch) { print "$r[0]\n"; }
'''


def index_seek(work, key):
    """Stock numbers of the records from the first key equal or after `key`."""
    out = subprocess.run(["perl", "-e", PERL_SEEK, key], cwd=work,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check(out.returncode == 0, "Perl XBase seek failed: " + out.stderr.decode(errors="replace"))
    return [line.strip() for line in out.stdout.decode("latin-1").splitlines()]


def read_bytes(work, name):
    with open(os.path.join(work, name), "rb") as f:
        return f.read()


def write_raw_dbf(path, fields, count, record):
    """Writes a dBASE III table of `count` records quickly, without python3-dbf:
    `fields` is [(name, type, length, decimals)], `record(i)` gives the bytes
    of record i (from 0) without the deletion flag."""
    record_len = 1 + sum(f[2] for f in fields)
    header_len = 32 + 32 * len(fields) + 1
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBBIHH20x", 3, 126, 12, 12, count, header_len, record_len))
        for name, kind, length, decimals in fields:
            f.write(struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), length, decimals))
        f.write(b"\r")
        chunk = []
        for i in range(count):
            data = record(i)
            assert len(data) == record_len - 1, (len(data), record_len)
            chunk.append(b" " + data)
            if len(chunk) == 4096:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk) + b"\x1a")


MSDATA_FIELDS = [("DESCRIPTIN", "C", 40, 0), ("RESELLER", "N", 9, 2), ("MANUFACTUR", "C", 10, 0),
                 ("VENDR_PART", "C", 18, 0), ("ITEM_WT", "N", 6, 2)]


def msdata_record(i):
    return (b"ITEM %-35d" % i + b"%9.2f" % (i % 1000 + 0.5) + b"MAKER%-5d" % (i % 97)
            + b"P%-17d" % i + b"%6.2f" % 1.0)
