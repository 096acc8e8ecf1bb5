"""2qmart on Merisel, MicroBiz and Infotel price lists, field by field."""

from converter_harness import (check, check_catalog_layout, equal, index_walk, main,
                               make_table, pgdbf_count, poke_field, raw_catalog,
                               read_bytes, read_catalog, run)

DESC40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ"


def merisel(work):
    path = make_table(work, "MSDATA.DBF", [
        (DESC40, 99.5, "IBM", "IBM-1", 1.25, "X1"),
        ("BLANK MAKER", 10.0, "", "BL-1", 0.0, "X2"),
        ("NUL MAKER", 20.0, "ZZZ", "NU-1", 2.0, "X3"),
        ("WITHDRAWN", 30.0, "*DELETED", "WD-1", 3.0, "X4"),
        ("DELETED IN SOURCE", 40.0, "IBM", "IBM-2", 4.0, "X5"),
    ], deleted=[4])
    poke_field(path, 3, "MANUFACTUR", b"\0")
    # No markup argument: it reads as empty text, which gives 0.
    status, out = run(work, "merisel")
    equal(status, 0, "exit status")
    check(b"Memo's Written" not in out, "Merisel shows no memo counter")
    check_catalog_layout(work)
    rows = read_catalog(work).records
    raws = raw_catalog(work)
    equal([raw["CATEGORY"] for raw in raws],
          [b"IBM            ", b" " * 15, b"MISC           ", b"*DELETED       ",
           b"IBM            "], "CATEGORY")
    equal([raw["MANUFACTU"] for raw in raws],
          [b"IBM            ", b" " * 15, b" " * 15, b"*DELETED       ",
           b"IBM            "], "MANUFACTU")
    equal(rows[0]["NOMENCLA"], DESC40[:35], "NOMENCLA (first 35)")
    equal([r["COST"] for r in rows], [99.5, 10.0, 20.0, 30.0, 40.0], "COST")
    equal([r["MARKUP"] for r in rows], [0.0] * 5, "MARKUP")
    equal([r["STOCKNO"] for r in rows], ["IBM-1", "BL-1", "NU-1", "WD-1", "IBM-2"], "STOCKNO")
    equal({r["VENDER"] for r in rows}, {"Merisel"}, "VENDER")
    equal([r["WEIGHT"] for r in rows], [1.25, 0.0, 2.0, 3.0, 4.0], "WEIGHT")
    equal({raw["QUANTITY"] for raw in raws}, {b"U     "}, "QUANTITY")
    equal({raw["VTAX"] + raw["GST"] + raw["TAXABLE"] for raw in raws}, {b"  Y"},
          "VTAX, GST, TAXABLE")
    equal({r["DBTEXT"] for r in rows}, {None}, "DBTEXT")
    equal(pgdbf_count(work), 5, "records seen by pgdbf")
    equal([n for _, n in index_walk(work)], [2, 4, 1, 5, 3], "index walk")
    equal(read_bytes(work, "QMART.CAT"),
          b" " * 15 + b"\r\nIBM            \r\nMISC           ", "QMART.CAT")


def microbiz(work):
    make_table(work, "PRODUCT.DBF", [
        ("SKU-000000000001", "PAPER, 500 SHEETS", 4.95, "SUP", 5.0),
        ("SKU-2", "TONER", 59.0, "ACC", 0.75),
        ("SKU-3", "RIBBON", 7.5, "ACC", 0.1),
    ])
    status, out = run(work, "MICROBIZ", ".50", "whatever")
    equal(status, 0, "exit status")
    check(b"Memo's Written" not in out, "MicroBiz shows no memo counter")
    check_catalog_layout(work)
    rows = read_catalog(work).records
    raws = raw_catalog(work)
    equal([raw["CATEGORY"] for raw in raws],
          [b"SUP            ", b"ACC            ", b"ACC            "], "CATEGORY")
    equal([r["NOMENCLA"] for r in rows], ["PAPER, 500 SHEETS", "TONER", "RIBBON"], "NOMENCLA")
    equal([r["COST"] for r in rows], [4.95, 59.0, 7.5], "COST")
    equal([r["MARKUP"] for r in rows], [0.0] * 3, "MARKUP is always 0")
    equal([r["STOCKNO"] for r in rows], ["SKU-000000000001", "SKU-2", "SKU-3"], "STOCKNO")
    equal({r["VENDER"] for r in rows}, {"MICROBIZ"}, "VENDER")
    equal({raw["MANUFACTU"] for raw in raws}, {b" " * 15}, "MANUFACTU")
    equal([r["WEIGHT"] for r in rows], [5.0, 0.75, 0.1], "WEIGHT")
    equal({raw["QUANTITY"] for raw in raws}, {b"U     "}, "QUANTITY")
    equal(read_bytes(work, "QMART.CAT"), b"ACC            \r\nSUP            ", "QMART.CAT")


def infotel(work):
    make_table(work, "PRICES.DBF", [
        ("MICROSOFT CORPORATION", "MS-WORD-55", "WORD 5.5 FOR DOS", "UPGRADE FROM 5.0",
         1234567.89),
        ("BORLAND", "TP60", "TURBO PASCAL 6.0", "", 149.0),
        ("BORLAND", "TC20", "TURBO C++ 2.0  ", "WITH DEBUGGER", 199.0),
    ])
    status, out = run(work, "Infotel", "0.125")
    equal(status, 0, "exit status")
    check(b"Memo's Written: 1" in out, "memo counter not shown as 1")
    check_catalog_layout(work)
    rows = read_catalog(work).records
    raws = raw_catalog(work)
    equal([raw["CATEGORY"] for raw in raws],
          [b"MICROSOFT CORPO", b"BORLAND        ", b"BORLAND        "], "CATEGORY")
    equal([raw["MANUFACTU"] for raw in raws],
          [b"MICROSOFT CORPO", b"BORLAND        ", b"BORLAND        "], "MANUFACTU")
    equal([r["NOMENCLA"] for r in rows],
          ["WORD 5.5 FOR DOS", "TURBO PASCAL 6.0", "TURBO C++ 2.0"], "NOMENCLA")
    equal([r["COST"] for r in rows], [1234567.89, 149.0, 199.0], "COST")
    equal([r["MARKUP"] for r in rows], [0.125] * 3, "MARKUP")
    equal([r["STOCKNO"] for r in rows], ["MS-WORD-55", "TP60", "TC20"], "STOCKNO")
    equal({r["VENDER"] for r in rows}, {"Infotel"}, "VENDER")
    equal([r["WEIGHT"] for r in rows], [0.0] * 3, "WEIGHT")
    equal({raw["QUANTITY"] for raw in raws}, {b"     U"}, "QUANTITY")
    equal([r["DBTEXT"] for r in rows],
          ["WORD 5.5 FOR DOS UPGRADE FROM 5.0", None, "TURBO C++ 2.0 WITH DEBUGGER"],
          "memos")
    equal(read_bytes(work, "QMART.CAT"), b"BORLAND        \r\nMICROSOFT CORPO", "QMART.CAT")


def empty_list(work):
    # An empty price list gives an empty catalog and an empty category list,
    # not a list holding one blank category.
    make_table(work, "PRODUCT.DBF", [])
    status, _ = run(work, "MICROBIZ")
    equal(status, 0, "exit status")
    equal(len(read_catalog(work).records), 0, "records")
    equal(read_bytes(work, "QMART.CAT"), b"", "QMART.CAT")


if __name__ == "__main__":
    main([merisel, microbiz, infotel, empty_list])
