"""2qmart's argument checks, in their order, and the NOT FOUND paths: exact
text and exit status, and no catalog file left behind."""

import os

from converter_harness import equal, ingram_row, main, make_table, run

USAGE = (
    b"\r\n\n"
    b"Program Usage: 2QMART <Type File> <Percentage of Markup> <Category>\r\n\n"
    b"Where <Type File> is either - INGRAM \r\n"
    b"                            - MERISEL\r\n"
    b"                            - MICROBIZ\r\n"
    b"                            - INFOTEL\r\n\n"
    b"       < Markup > is a percentage (ie., .20)\r\n\n"
    b"       <Category> is either - MAJORCAT (For INGRAM DB ONLY!)\r\n"
    b"                            - VENDOR     ''             ''  \r\n\n"
    b"example: To convert the INGRAM MICRO database with a 20 percent markup,\r\n"
    b"         using the MAJOR categories enter: 2QMART INGRAM .20 MAJORCAT\r\n\n"
    b"example: To convert the MERISEL database with a 10 percent markup, enter:\r\n"
    b"         2QMART MERISEL .10\r\n\n"
    b"example: To convert the MICROBIZ database, enter: 2QMART MICROBIZ\r\n\n"
    b"example: To convert the INFOTEL database with a 10 percent markup, enter:\r\n"
    b"         2QMART INFOTEL .10\r\n\n"
)


def not_found(name):
    return b"\r\n\nDatabase " + name + b" was NOT FOUND! \r\n"


# (arguments, tables present, expected output, status)
CASES = [
    ((), (), USAGE, 255),
    (("FOO", ".20"), ("CATALOG.DBF", "MAJORCAT.DBF"), USAGE, 255),
    (("INGRAMX", ".20", "MAJORCAT"), ("CATALOG.DBF", "MAJORCAT.DBF"), USAGE, 255),
    (("INGRAM",), ("CATALOG.DBF", "MAJORCAT.DBF"), USAGE, 255),
    (("ingram", ".20"), ("CATALOG.DBF", "MAJORCAT.DBF"), USAGE, 255),
    (("INGRAM", ".20", "BOGUS"), ("CATALOG.DBF", "MAJORCAT.DBF"), USAGE, 255),
    (("INGRAM", ".20", ""), ("CATALOG.DBF", "MAJORCAT.DBF"), USAGE, 255),
    # The usage text comes before the file checks.
    (("INGRAM", ".20"), (), USAGE, 255),
    (("INGRAM", ".20", "MAJORCAT"), ("CATALOG.DBF",), not_found(b"Majorcat.DBF"), 255),
    (("Ingram", ".20", "Vendor"), ("MAJORCAT.DBF",), not_found(b"CATALOG.DBF"), 255),
    (("MERISEL", ".10"), (), not_found(b"MSDATA.DBF"), 255),
    (("microbiz",), (), not_found(b"PRODUCT.DBF"), 255),
    (("INFOTEL", ".10", "VENDOR"), (), not_found(b"PRICES.DBF"), 255),
]

ROWS = {
    "CATALOG.DBF": [ingram_row("HAYES", "HA1", "MODEM", "", 1.0, 1.0, "0101")],
    "MAJORCAT.DBF": [("MODEMS", "01")],
}


def argument_checks(work):
    for args, tables, expected, status in CASES:
        case = os.path.join(work, "_".join(args) or "none")
        os.mkdir(case)
        for name in tables:
            make_table(case, name, ROWS[name])
        got_status, out = run(case, *args)
        equal((got_status, out), (status, expected), f"2qmart {' '.join(args)}")
        leftovers = [n for n in os.listdir(case) if n.upper().startswith("QMART.")]
        equal(leftovers, [], f"catalog files after 2qmart {' '.join(args)}")


def category_ignored_outside_ingram(work):
    make_table(work, "MSDATA.DBF", [("DESC", 1.0, "IBM", "P1", 1.0, "")])
    status, out = run(work, "MERISEL", ".10", "NONSENSE", "EXTRA")
    equal(status, 0, "exit status of a Merisel run with a stray category")


def markup_that_cannot_be_stored(work):
    make_table(work, "MSDATA.DBF", [("DESC", 1.0, "IBM", "P1", 1.0, "")])
    status, out = run(work, "MERISEL", "1e9")
    equal(status, 255, "exit status for a markup of 1e9")
    equal(os.path.exists(os.path.join(work, "QMART.DBF")), False, "QMART.DBF written")


if __name__ == "__main__":
    main([argument_checks, category_ignored_outside_ingram, markup_that_cannot_be_stored])
