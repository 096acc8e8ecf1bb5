"""2qmart on an Ingram Micro price list: both category modes, the major
category table, memos and their counter, the index and the category list,
all read back by independent dBASE readers."""

import os

from converter_harness import (check, equal, index_seek, index_walk, ingram_row,
                               main, make_table, pgdbf_count, poke_field, raw_catalog,
                               read_bytes, read_catalog, run, check_catalog_layout)

MAJORCATS = [
    ("OLD NAME", "07"),                      # replaced by the later 07
    ("MODEMS (0701)", "07"),                 # "(" and five more characters go
    ("PRINTERS (A1234) LASER (B)", "12"),    # removed again and again
    ("SCANNERS", " 5"),                      # leading blank before the number
    ("NEGATIVE", "-1"),                      # outside the table: ignored
    ("CUT AT NUL (7X", "33"),                # NUL poked after "(7": see below
]

ITEMS = [
    ingram_row("HAYES MICROCOMPUTER PRODUCTS", "HA1234", "SMARTMODEM 2400",
               "EXTERNAL, WITH CABLE", 149.95, 2.5, "0701"),
    ingram_row("EPSON", "EP0001", "LQ-510 PRINTER", "", 299.0, 18.25, "1203"),
    ingram_row("NOBODY", "NB0001", "NO SUCH CATEGORY", "   ", 1.0, 0.0, "4401"),
    ingram_row("LOGITECH", "LG0001", "SCANMAN 256", "HAND SCANNER", 89.5, 1.0, " 501"),
    ingram_row("US ROBOTICS", "US9600", "COURIER HST", "DUAL STANDARD", 599.0, 3.0, "0702"),
    ingram_row("ODD", "OD0001", "ODD ONE", "", 5.0, 0.5, "3301"),
]


def build(work, names=("CATALOG.DBF", "MAJORCAT.DBF")):
    catalog = make_table(work, names[0], ITEMS, deleted=[3], layout=None)
    majorcat = make_table(work, names[1], MAJORCATS, layout=None)
    # A NUL inside a name ends it: "CUT AT NUL (7" keeps "(" with one character.
    poke_field(majorcat, 6, "MAJORCAT", b"CUT AT NUL (7\0")
    # python3-dbf drops leading blanks; these two keep theirs.
    poke_field(majorcat, 4, "MAJORNUM", b" 5")
    poke_field(catalog, 4, "CATSUBCAT", b" 501")
    # High bytes at the end of the second description are trimmed.
    poke_field(catalog, 5, "DESCRIPT2", b"DUAL STANDARD\xb2\xb2")
    return catalog


def check_common_fields(rows, raws):
    equal(len(rows), len(ITEMS), "catalog record count")
    for number, (row, raw, item) in enumerate(zip(rows, raws, ITEMS), start=1):
        what = f"record {number}"
        equal(row["NOMENCLA"], item[2], what + " NOMENCLA")
        equal(row["COST"], item[4], what + " COST")
        equal(row["LASTDATE"], None, what + " LASTDATE")
        equal(row["MARKUP"], 0.2, what + " MARKUP")
        equal(row["STOCKNO"], item[1], what + " STOCKNO")
        equal(row["VENDER"], "Ingram Micro", what + " VENDER")
        equal(raw["DBVERSION"], b" " * 15, what + " DBVERSION")
        equal(raw["MANUFACTU"], item[0][:15].ljust(15).encode(), what + " MANUFACTU")
        equal(raw["VTAX"] + raw["GST"], b"  ", what + " VTAX, GST")
        equal(row["WEIGHT"], item[5], what + " WEIGHT")
        equal(raw["GIFNAME"], b" " * 12, what + " GIFNAME")
        equal(raw["QUANTITY"], b"     U", what + " QUANTITY")
        equal(raw["TAXABLE"], b"Y", what + " TAXABLE")
    memos = [row["DBTEXT"] for row in rows]
    equal(memos, ["SMARTMODEM 2400 EXTERNAL, WITH CABLE", None, None,
                  "SCANMAN 256 HAND SCANNER", "COURIER HST DUAL STANDARD", None],
          "memos (first description, one blank, second description)")


def majorcat_mode(work):
    build(work)
    status, out = run(work, "INGRAM", ".20", "MAJORCAT")
    equal(status, 0, "exit status")
    check(b"Finished!!" in out, "no closing text")
    check(b"Total Records: 6" in out, "record count not shown")
    # The counter shows how many memos were written before the last one.
    check(b"Memo's Written: 2" in out, "memo counter not shown as 2")
    check(b"\x1b" not in out, "terminal sequences in output redirected to a pipe")

    check_catalog_layout(work)
    rows = read_catalog(work).records
    raws = raw_catalog(work)
    check_common_fields(rows, raws)
    categories = [raw["CATEGORY"] for raw in raws]
    equal(categories, [b"MODEMS         ", b"PRINTERS ) LASE", b" " * 15,
                       b"SCANNERS       ", b"MODEMS         ", b"CUT AT NUL     "],
          "CATEGORY from the major category table")
    equal(pgdbf_count(work), 6, "records seen by pgdbf")

    walk = index_walk(work)
    equal([(key.rstrip(), number) for key, number in walk],
          [("", 3), ("CUT AT NUL", 6), ("MODEMS", 1), ("MODEMS", 5),
           ("PRINTERS ) LASE", 2), ("SCANNERS", 4)], "index walk")
    equal(index_seek(work, "MODEMS")[:3], ["HA1234", "US9600", "EP0001"],
          "seek for MODEMS")
    equal(read_bytes(work, "QMART.CAT"),
          b" " * 15 + b"\r\nCUT AT NUL     \r\nMODEMS         \r\n"
          b"PRINTERS ) LASE\r\nSCANNERS       ", "QMART.CAT")
    with open(os.path.join(work, "QMART.NDX"), "rb") as f:
        header = f.read(512)
    equal(header[12:14], b"\x0f\x00", "index key length")
    equal(header[23], 0, "index unique flag")
    check(header[24:40] == b"UPPER(CATEGORY)\0", "index key expression")


def vendor_mode_lower_case(work):
    build(work, names=("catalog.dbf", "Majorcat.dbf"))
    status, _ = run(work, "ingram", ".20", "vendor")
    equal(status, 0, "exit status")
    rows = read_catalog(work).records
    raws = raw_catalog(work)
    check_common_fields(rows, raws)
    equal([raw["CATEGORY"] for raw in raws],
          [item[0][:15].ljust(15).encode() for item in ITEMS], "CATEGORY from VENDOR")
    equal(read_bytes(work, "QMART.CAT"),
          b"EPSON          \r\nHAYES MICROCOMP\r\nLOGITECH       \r\n"
          b"NOBODY         \r\nODD            \r\nUS ROBOTICS    ", "QMART.CAT")
    equal(index_seek(work, "LOGITECH"), ["LG0001", "NB0001", "OD0001", "US9600"],
          "seek for LOGITECH")


def vendor_mode_needs_majorcat(work):
    make_table(work, "CATALOG.DBF", ITEMS)
    status, out = run(work, "INGRAM", ".20", "VENDOR")
    equal((status, out), (255, b"\r\n\nDatabase Majorcat.DBF was NOT FOUND! \r\n"),
          "VENDOR mode without MAJORCAT.DBF")


if __name__ == "__main__":
    main([majorcat_mode, vendor_mode_lower_case, vendor_mode_needs_majorcat])
