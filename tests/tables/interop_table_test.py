#!/usr/bin/python3
"""Tables with memos, both ways: a catalog written by our library is read
field for field by python3-dbf, python3-dbfread, pgdbf and Perl XBase; a table
written by python3-dbf is read correctly by ours."""
import datetime
import os
import random
import subprocess
import sys
import tempfile

import dbf
import dbfread

TOOL = os.path.join(os.environ["QM_BIN"], "tables_tool")

CATALOG = [("CATEGORY", "C", 15, 0), ("NOMENCLA", "C", 35, 0), ("COST", "N", 15, 2),
           ("LASTDATE", "D", 8, 0), ("MARKUP", "N", 10, 3), ("STOCKNO", "C", 25, 0),
           ("VENDER", "C", 25, 0), ("DBVERSION", "C", 15, 0), ("MANUFACTU", "C", 15, 0),
           ("VTAX", "C", 1, 0), ("GST", "C", 1, 0), ("WEIGHT", "N", 10, 3),
           ("GIFNAME", "C", 12, 0), ("QUANTITY", "C", 6, 0), ("TAXABLE", "C", 1, 0),
           ("DBTEXT", "M", 10, 0)]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            i += 1
            c = {"n": "\n", "t": "\t", "r": "\r"}.get(text[i], text[i])
        out.append(c)
        i += 1
    return "".join(out)


def catalog_rows(count):
    """Deterministic catalog records: the values each reader must give back."""
    rng = random.Random(2)
    categories = ["MODEMS", "HARD DISKS", "PRINTERS", "*DEL", "CABLES & MISC", "A" * 15]
    rows = []
    for i in range(count):
        memo = ""
        if i % 3 == 1:
            memo = "Item %d: a 14.4k modem,\r\nwith \"quotes\", commas, and a tab\tinside" % i
        elif i % 7 == 0:
            memo = " ".join(["Long description %d." % i] * 120)  # several blocks
        date = None if i % 4 else datetime.date(1990 + i % 40, 1 + i % 12, 1 + i % 28)
        rows.append({
            "CATEGORY": categories[i % len(categories)],
            "NOMENCLA": "Item %d O'Brien, \"best\" \\ slash" % i,
            "COST": round(rng.uniform(0, 99999), 2),
            "LASTDATE": date,
            "MARKUP": round(rng.uniform(0, 2), 3),
            "STOCKNO": "SKU-%05d" % i,
            "VENDER": "Ingram Micro" if i % 2 else "Merisel",
            "DBVERSION": "",
            "MANUFACTU": "Maker %d" % (i % 9),
            "VTAX": "Y" if i % 2 else "",
            "GST": "",
            "WEIGHT": round(rng.uniform(0, 500), 3),
            "GIFNAME": "PIC%d.GIF" % i if i % 5 == 0 else "",
            "QUANTITY": "     U" if i % 3 else "%6d" % (i * 3),
            "TAXABLE": "Y",
            "DBTEXT": memo,
        })
    return rows


def tool_input(rows):
    lines = [" ".join("%s:%s:%d:%d" % f for f in CATALOG)]
    for row in rows:
        values = []
        for name, ftype, _, _ in CATALOG:
            v = row[name]
            if ftype == "D":
                v = v.strftime("%Y%m%d") if v else ""
            values.append(escape(str(v)))
        lines.append("\t".join(values))
    return "\n".join(lines) + "\n"


def same(name, ftype, decimals, expected, got, reader, recno, strip_text):
    """Compares one field as the reader hands it over."""
    if ftype == "C" and strip_text:
        ok = (got or "").strip(" ") == expected.strip(" ")
    elif ftype == "C":
        ok = (got or "").rstrip(" ") == expected.rstrip(" ")
    elif ftype == "N":
        ok = got is not None and abs(float(got) - expected) < 10 ** -decimals / 2
    elif ftype == "D":
        ok = got == expected
    else:
        ok = (got or "") == expected
    check(ok, "%s record %d field %s: expected %r, got %r" % (reader, recno, name, expected, got))


def compare_rows(reader, rows, got_rows, strip_text=False):
    check(len(got_rows) == len(rows), "%s: %d records, expected %d" % (reader, len(got_rows), len(rows)))
    for recno, (row, got) in enumerate(zip(rows, got_rows), 1):
        for name, ftype, _, decimals in CATALOG:
            same(name, ftype, decimals, row[name], got.get(name), reader, recno, strip_text)


def read_with_dbfread(path):
    return [dict(r) for r in dbfread.DBF(path, encoding="cp437", char_decode_errors="strict")]


def read_with_python_dbf(path):
    table = dbf.Table(path, codepage="cp437")
    table.open(dbf.READ_ONLY)
    rows = []
    for record in table:
        row = {}
        for name, *_ in CATALOG:
            v = record[name.lower()]
            row[name] = v if not isinstance(v, dbf.Date) else (v.date() if v else None)
        rows.append(row)
    table.close()
    return rows


def read_with_pgdbf(dbf_path, dbt_path):
    out = subprocess.run(["pgdbf", "-m", dbt_path, dbf_path], capture_output=True, check=True).stdout.decode("cp437")
    lines = out.split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("\\COPY"))
    rows = []
    for line in lines[start + 1:]:
        if line == "\\.":
            break
        row = {}
        for (name, ftype, _, _), raw in zip(CATALOG, line.split("\t")):
            v = None if raw == "\\N" else unescape(raw)
            if v is None:
                pass
            elif ftype == "D":
                v = datetime.date.fromisoformat(v)
            row[name] = v
        rows.append(row)
    return rows


PERL_DUMP = r'''
use XBase;
my $t = XBase->new(name => $ARGV[0]) or die XBase->errstr;
print $t->last_record + 1, "\n";
for my $i (0 .. $t->last_record) {
  my ($deleted, @values) = $t->get_record($i) or die $t->errstr;
  print join("\t", map { my $v = defined $_ ? $_ : ""; $v =~ s/\\/\\\\/g; $v =~ s/\t/\\t/g;
                         $v =~ s/\n/\\n/g; $v =~ s/\r/\\r/g; $v } @values), "\n";
}
'''


def read_with_perl_xbase(path):
    out = subprocess.run(["perl", "-e", PERL_DUMP, path], capture_output=True, check=True).stdout.decode("cp437")
    lines = out.split("\n")
    check(int(lines[0]) > 0, "Perl XBase counts no records")
    rows = []
    for line in lines[1:int(lines[0]) + 1]:
        values = [unescape(v) for v in line.split("\t")]
        row = {}
        for (name, ftype, _, _), v in zip(CATALOG, values):
            if ftype == "D":
                v = datetime.datetime.strptime(v, "%Y%m%d").date() if v.strip() else None
            row[name] = v
        rows.append(row)
    return rows


def ours_read_python_dbf_table(work):
    """A table with memos written by python3-dbf is read correctly by ours."""
    rows = catalog_rows(30)
    path = os.path.join(work, "theirs.dbf")
    spec = "; ".join("%s %s" % (n, {"C": "C(%d)" % w, "N": "N(%d,%d)" % (w, d), "D": "D", "M": "M"}[t])
                     for n, t, w, d in CATALOG)
    table = dbf.Table(path, spec, dbf_type="db3", codepage="cp437")
    table.open(dbf.READ_WRITE)
    for row in rows:
        values = {k.lower(): v for k, v in row.items()}
        if not values["dbtext"]:
            del values["dbtext"]  # an empty memo stays a blank pointer
        if values["lastdate"] is None:
            del values["lastdate"]
        table.append(values)
    table.close()
    out = subprocess.run([TOOL, "dump", os.path.join(work, "THEIRS")], capture_output=True, check=True)
    lines = out.stdout.decode("cp437").split("\n")
    check(lines[0] == "count %d" % len(rows), "ours counts %r" % lines[0])
    got_rows = []
    for line in lines[1:len(rows) + 1]:
        values = [unescape(v) for v in line.split("\t")]
        check(values[0] == "0", "ours sees a deletion mark")
        row = {}
        for (name, ftype, _, _), v in zip(CATALOG, values[1:]):
            if ftype == "D":
                v = datetime.datetime.strptime(v, "%Y%m%d").date() if v else None
            row[name] = v
        got_rows.append(row)
    # python3-dbf drops leading blanks from character values when it writes them.
    compare_rows("ours on python3-dbf's table", rows, got_rows, strip_text=True)


def main():
    with tempfile.TemporaryDirectory(prefix="qm-interop-") as work:
        rows = catalog_rows(60)
        subprocess.run([TOOL, "write", os.path.join(work, "QMART"), "bulk"], input=tool_input(rows).encode("cp437"),
                       check=True)
        dbf_path, dbt_path = os.path.join(work, "QMART.DBF"), os.path.join(work, "QMART.DBT")
        compare_rows("python3-dbfread", rows, read_with_dbfread(dbf_path))
        compare_rows("python3-dbf", rows, read_with_python_dbf(dbf_path))
        compare_rows("pgdbf", rows, read_with_pgdbf(dbf_path, dbt_path))
        compare_rows("Perl XBase", rows, read_with_perl_xbase(dbf_path))

        # The same table written record by record in shared mode is the same file.
        subprocess.run([TOOL, "write", os.path.join(work, "SHARED")], input=tool_input(rows).encode("cp437"), check=True)
        for ext in ("DBF", "DBT"):
            check(open(os.path.join(work, "SHARED." + ext), "rb").read() ==
                  open(os.path.join(work, "QMART." + ext), "rb").read(), "bulk and shared %s differ" % ext)

        ours_read_python_dbf_table(work)

    for f in failures[:60]:
        print("FAIL:", f[:300])
    if failures:
        print("%d mismatches" % len(failures))
        return 1
    print("all readers agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
