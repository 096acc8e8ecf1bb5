"""2qmart on price lists that are damaged, oddly shaped or too big: a clear
message and exit status 255 before any catalog file is touched, or the
conversion the layout allows."""

import os

from converter_harness import (MSDATA_FIELDS, check, equal, ingram_row, main, make_table,
                               msdata_record, poke, poke_field, read_bytes, read_catalog,
                               raw_catalog, run, write_raw_dbf)

MSDATA_ROWS = [(f"ITEM {i}", 10.0 + i, "IBM", f"P{i}", 1.0, "") for i in range(5)]


def qmart_files(work):
    return sorted(n for n in os.listdir(work) if n.upper().startswith("QMART."))


def missing_field(work):
    make_table(work, "MAJORCAT.DBF", [("MODEMS", "01")])
    make_table(work, "CATALOG.DBF", [("HAYES", "HA1", "MODEM", 1.0, 1.0, "0101")],
               layout="VENDOR C(35); PART_NO C(7); DESCRIPT1 C(31); DEALER N(8,2); "
                      "WEIGHT N(6,2); CATSUBCAT C(4)")
    return ("INGRAM", ".2", "MAJORCAT"), b"DESCRIPT2"


def wrong_type(work):
    make_table(work, "MSDATA.DBF", [("DESC", "12.50", "IBM", "P1", 1.0)],
               layout="DESCRIPTIN C(40); RESELLER C(9); MANUFACTUR C(10); "
                      "VENDR_PART C(18); ITEM_WT N(6,2)")
    return ("MERISEL", ".1"), b"RESELLER"


def majorcat_without_number(work):
    make_table(work, "MAJORCAT.DBF", [("MODEMS",)], layout="MAJORCAT C(30)")
    make_table(work, "CATALOG.DBF", [ingram_row("HAYES", "HA1", "MODEM", "", 1.0, 1.0, "0101")])
    return ("INGRAM", ".2", "MAJORCAT"), b"MAJORNUM"


def truncated(work):
    path = make_table(work, "MSDATA.DBF", MSDATA_ROWS)
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        f.truncate(size - 120)
    return ("MERISEL", ".1"), b"MSDATA.DBF"


def count_beyond_file(work):
    path = make_table(work, "MSDATA.DBF", MSDATA_ROWS)
    poke(path, 4, (30000).to_bytes(4, "little"))
    return ("MERISEL", ".1"), b"MSDATA.DBF"


def not_a_table(work):
    with open(os.path.join(work, "product.dbf"), "wb") as f:
        f.write(b"This is a price list in text form, not a dBASE table.\r\n" * 3)
    return ("MICROBIZ",), b"PRODUCT.DBF"


def empty_file(work):
    open(os.path.join(work, "PRICES.DBF"), "wb").close()
    return ("INFOTEL", ".1"), b"PRICES.DBF"


def value_too_large(work):
    make_table(work, "MSDATA.DBF", [("DESC", 1e15, "IBM", "P1", 1.0)],
               layout="DESCRIPTIN C(40); RESELLER N(19,2); MANUFACTUR C(10); "
                      "VENDR_PART C(18); ITEM_WT N(6,2)")
    return ("MERISEL", ".1"), b"COST"


def too_many_records(work):
    write_raw_dbf(os.path.join(work, "MSDATA.DBF"), MSDATA_FIELDS, 32768, msdata_record)
    return ("MERISEL", ".1"), b"32767"


def markup_minus_one(work):
    make_table(work, "MSDATA.DBF", MSDATA_ROWS)
    return ("MERISEL", "-1"), b"The markup -1 would price every item at zero or less"


def markup_far_below(work):
    make_table(work, "PRICES.DBF", [("ACME", "A1", "ANVIL", "", 10.0)])
    return ("infotel", "-5"), b"The markup -5 would price every item at zero or less"


REFUSED = [missing_field, wrong_type, majorcat_without_number, truncated, count_beyond_file,
           not_a_table, empty_file, value_too_large, too_many_records, markup_minus_one, markup_far_below]


def refused_lists(work):
    for build in REFUSED:
        case = os.path.join(work, build.__name__)
        os.mkdir(case)
        args, named = build(case)
        status, out = run(case, *args)
        equal(status, 255, f"{build.__name__}: exit status")
        check(named in out and b"...Exiting..." in out,
              f"{build.__name__}: message does not name {named!r}: {out!r}")
        equal(qmart_files(case), [], f"{build.__name__}: catalog files")


def old_catalog_kept(work):
    # A bad list must not cost the sysop the catalog he has.
    make_table(work, "MSDATA.DBF", MSDATA_ROWS)
    equal(run(work, "MERISEL", ".1")[0], 0, "first run")
    before = {n: read_bytes(work, n) for n in qmart_files(work)}
    os.remove(os.path.join(work, "MSDATA.DBF"))
    truncated(work)
    status, out = run(work, "MERISEL", ".1", answer=b"n\n")
    equal(status, 255, "exit status")
    check(b"(Database Exists!)" not in out, "asked before checking the list")
    equal({n: read_bytes(work, n) for n in qmart_files(work)}, before, "catalog files")

    # Appending past what the store can number is refused as well.
    os.remove(os.path.join(work, "MSDATA.DBF"))
    write_raw_dbf(os.path.join(work, "MSDATA.DBF"), MSDATA_FIELDS, 32763, msdata_record)
    status, out = run(work, "MERISEL", ".1", answer=b"y\n")
    equal(status, 255, "exit status of an append beyond 32767 records")
    check(b"32768" in out and b"32767" in out, f"message: {out!r}")
    equal({n: read_bytes(work, n) for n in qmart_files(work)}, before, "catalog files")


def odd_but_usable(work):
    # NULs end a text; a wider field is read at its width and cut by the
    # catalog; numbers that are not numbers read as 0.
    path = make_table(work, "MSDATA.DBF", [
        ("FIRST PART", 10.0, "HEWLETT-PACKARD CO", "P1", 1.0),
        ("SECOND", 20.0, "IBM", "P2", 2.0),
    ], layout="DESCRIPTIN C(40); RESELLER N(9,2); MANUFACTUR C(20); "
              "VENDR_PART C(18); ITEM_WT N(6,2)")
    poke_field(path, 1, "DESCRIPTIN", b"FIRST\0PART")
    poke_field(path, 2, "RESELLER", b"**.**    ")
    status, out = run(work, "MERISEL", ".1")
    equal(status, 0, "exit status")
    rows = read_catalog(work).records
    raws = raw_catalog(work)
    equal([r["NOMENCLA"] for r in rows], ["FIRST", "SECOND"], "NOMENCLA")
    equal([r["COST"] for r in rows], [10.0, 0.0], "COST")
    equal([raw["CATEGORY"] for raw in raws], [b"HEWLETT-PACKARD", b"IBM            "],
          "CATEGORY")


def files_that_cannot_be_written(work):
    # A directory where a catalog file belongs stands for a file that cannot
    # be replaced.  The new catalog is built beside the old one, so the run
    # finds out before it moves anything: it names the file, ends with 255,
    # never says "Finished!!", and leaves no part of the new catalog behind.
    for name, answer in (("QMART.DBF", b""), ("qmart.ndx", None), ("QMART.CAT", None)):
        case = os.path.join(work, name)
        os.mkdir(case)
        make_table(case, "MSDATA.DBF", MSDATA_ROWS)
        os.mkdir(os.path.join(case, name))
        status, out = run(case, "MERISEL", ".1", answer=answer)
        equal(status, 255, f"{name} not writable: exit status")
        message = b"The new catalog was not put in place: " + os.path.join(case, name).encode()
        check(out.endswith(message + b" is not a file...Exiting...\r\n") or
              out.endswith(b"/" + name.encode() + b" is not a file...Exiting...\r\n"),
              f"{name} not writable: {out[-160:]!r}")
        check(b"Finished!!" not in out, f"{name} not writable: says Finished")
        left = [n for n in qmart_files(case) if n != "QMART.LCK"]  # the catalog's lock file stays
        equal(left, [name], f"{name} not writable: nothing of the new catalog is left")


def markup_not_a_number(work):
    # Text that is not a number still gives 0, and the screen says so.
    make_table(work, "MSDATA.DBF", MSDATA_ROWS)
    status, out = run(work, "MERISEL", "abc")
    equal(status, 0, "exit status")
    check(b'The markup "abc" is not a number: markup 0 was used.' in out, f"the screen says markup 0: {out[:200]!r}")
    equal({r["MARKUP"] for r in read_catalog(work).records}, {0.0}, "MARKUP")


if __name__ == "__main__":
    main([refused_lists, old_catalog_kept, odd_but_usable, files_that_cannot_be_written, markup_not_a_number])
