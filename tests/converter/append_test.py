"""2qmart over an existing catalog: "y" appends (record numbers, keys and
memos continue), any other answer makes the catalog anew."""

import os

from converter_harness import (check, equal, index_walk, main, make_table, pgdbf_count,
                               read_bytes, read_catalog, record_count, run)

PROMPT = b"\n(Database Exists!) Append to the current QMART file? (N/y): "

FIRST = [
    ("BORLAND INTERNATIONAL", "TP60", "TURBO PASCAL 6.0", "WITH TURBO VISION", 149.0),
    ("MICROSOFT", "QB45", "QUICKBASIC 4.5", "", 99.0),
]
SECOND = [
    ("ATI TECHNOLOGIES", "VGAW", "VGA WONDER XL", "1 MB, 16 BIT", 259.0),
    ("BORLAND INTERNATIONAL", "TC20", "TURBO C++ 2.0", "WITH DEBUGGER", 199.0),
]


def first_run(work):
    make_table(work, "PRICES.DBF", FIRST)
    status, out = run(work, "INFOTEL", ".10")
    equal(status, 0, "first run")
    check(PROMPT not in out, "asked about a catalog that did not exist")


def second_list(work):
    os.remove(os.path.join(work, "PRICES.DBF"))
    make_table(work, "PRICES.DBF", SECOND)


def append_on_yes(work):
    first_run(work)
    second_list(work)
    status, out = run(work, "INFOTEL", ".25", answer=b"y\n")
    equal(status, 0, "append run")
    check(PROMPT + b"y\r\n" in out, "question and answer not in the redirected output")
    equal(record_count(work), 4, "record count in the header")
    equal(pgdbf_count(work), 4, "records seen by pgdbf")
    rows = read_catalog(work).records
    equal([r["STOCKNO"] for r in rows], ["TP60", "QB45", "VGAW", "TC20"], "records in order")
    equal([r["MARKUP"] for r in rows], [0.1, 0.1, 0.25, 0.25], "markups of both runs")
    equal([r["DBTEXT"] for r in rows],
          ["TURBO PASCAL 6.0 WITH TURBO VISION", None, "VGA WONDER XL 1 MB, 16 BIT",
           "TURBO C++ 2.0 WITH DEBUGGER"], "memos of both runs")
    equal([(k.rstrip(), n) for k, n in index_walk(work)],
          [("ATI TECHNOLOGIE", 3), ("BORLAND INTERNA", 1), ("BORLAND INTERNA", 4),
           ("MICROSOFT", 2)], "index walk over old and new records")
    equal(read_bytes(work, "QMART.CAT"),
          b"ATI TECHNOLOGIE\r\nBORLAND INTERNA\r\nMICROSOFT      ",
          "QMART.CAT rebuilt from the whole catalog")


def recreate_on_other_answers(work):
    for number, answer in enumerate((b"n\n", b"\n", b"x\n", b"", b" y\n")):
        case = os.path.join(work, str(number))
        os.mkdir(case)
        first_run(case)
        second_list(case)
        status, out = run(case, "INFOTEL", ".10", answer=answer)
        equal(status, 0, f"run answered {answer!r}")
        check(PROMPT in out, "no (Database Exists!) question")
        rows = read_catalog(case).records
        equal([r["STOCKNO"] for r in rows], ["VGAW", "TC20"], f"records after {answer!r}")
        equal([r["DBTEXT"] for r in rows],
              ["VGA WONDER XL 1 MB, 16 BIT", "TURBO C++ 2.0 WITH DEBUGGER"],
              f"memos after {answer!r}")
        # A new memo file starts again at block 1.
        dbt = read_bytes(case, "QMART.DBT")
        equal(dbt[512:512 + 13], b"VGA WONDER XL", f"first memo block after {answer!r}")
        equal([n for _, n in index_walk(case)], [1, 2], f"index after {answer!r}")


if __name__ == "__main__":
    main([append_on_yes, recreate_on_other_answers])
