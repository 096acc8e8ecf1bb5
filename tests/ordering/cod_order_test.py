"""A cash-on-delivery order placed as a caller, from browsing to confirmation,
in a store converted by 2qmart: every copy of the invoice checked line by line
against the template and the amounts, the counter, the stock seen by dbfread,
the purchase note and the customer record; then a quote shown on screen."""

import os
import stat
import struct
import time

import dbfread

from qmart_harness import check, run_tests
from order_fixture import (Item, amount_text, answer, enter, fill_form, finish_order, mark, order_store, round2,
                           settle, to_payment_menu)

DOC = ("@X0FINVOICE @INVNO@ @TYPEORD@ @DATE3@\n"
       "NAME @CCNAME@|@STREET@|@CITY@|@STATE@|@ZIP@|@HPHONE@|@WPHONE@|@SHIPTYPE@\n"
       "CARD @CARDTYPE@|@CARDNUMBER@|@CCEXPIRE@|@TAXEXEMPTNO@|@BOARD@|@PROCESSOR@|@BBSFNAME@\n"
       "@ITEMS@\n"
       "SUB @SUB_TOTAL@\n"
       "BRK @BREAK@\n"
       "TAX @TAX@ @tax@\n"
       "SHP @SHIPPING@\n"
       "HND @HANDLING@\n"
       "@X0ETOT @TOTAL@ @TOTAL@\n"
       "TAIL WITHOUT A LINE END")
ARC = "ARCHIVE @INVNO@ @CCNAME@ @CARDNUMBER@\n@ITEMS@\nTOT @TOTAL@\n"

BIG_COST, NEG_COST = 800000000000.0, -10.0
FORM = ["@TOTAL@ SMITH", "1 MAIN ST", "RICHMOND", "VA", "23218", "555-0100", "555-0199"]
SAVED = FORM[:4] + ["23219"] + FORM[5:]


def cod_store():
    items = [Item("PARTS", "BIG-1", "BIG IRON", 100.0), Item("PARTS", "NEG-2", "CREDIT NOTE", 10.0)]
    changes = {
        1: {"COST": BIG_COST, "MARKUP": 0.25, "WEIGHT": 1.0, "TAXABLE": "N", "QUANTITY": "    20"},
        2: {"COST": NEG_COST, "MARKUP": 0.25, "WEIGHT": 0.5, "TAXABLE": "Y", "QUANTITY": "5"},
    }
    return order_store(items, changes, templates={"DOC.TPL": DOC, "ARC.TPL": ARC}, handling_rate="1000",
                       accept_credit_card="N")


def expected_amounts():
    lines = [(12, BIG_COST), (1, NEG_COST)]
    subtotal = sum(round2(q * (c + c * 0.25)) for q, c in lines)
    cost_total = sum(q * c for q, c in lines)
    price_break = cost_total + 0.12 * cost_total
    tax = NEG_COST * 0.05
    shipping = 5.00 + (12.5 - 10) * 16 * 0.05
    handling = 1000 * subtotal
    total = round2(tax) + round2(shipping) + round2(handling) + round2(subtotal)
    return subtotal, price_break, tax, shipping, handling, total


def nomencla(store):
    table = dbfread.DBF(store.path("QMART.DBF"), char_decode_errors="replace")
    return [r["NOMENCLA"].ljust(35) for r in table]


def expected_document(store, colour, archive):
    subtotal, price_break, tax, shipping, handling, total = expected_amounts()
    big, neg = nomencla(store)
    today = time.strftime("%m/%d/%y")
    items = ["12    " + big.ljust(70 - 17) + "12000000000000.00", "      GIFT WRAP"]
    if archive:
        items.append("      Stock Num: BIG-1")
    items += ["", "1     " + neg.ljust(70 - 6) + "-12.50"]
    if archive:
        items.append("      Stock Num: NEG-2")
    items += [""]
    if archive:
        return ["ARCHIVE 00001 @TOTAL@ SMITH "] + items + ["", "TOT " + amount_text(total)]
    return [("@X0F" if colour else "") + f"INVOICE 00001 Cash On Delivery {today}",
            "NAME @TOTAL@ SMITH|1 MAIN ST|RICHMOND|VA|23219|555-0100|555-0199|GROUND",
            "CARD ||||TEST BOARD|TEST PROCESSOR|JOHN Q PUBLIC"] + items + [
        "",
        "SUB " + amount_text(subtotal),
        "BRK " + amount_text(price_break),
        "TAX " + amount_text(tax) + " @tax@",
        "SHP " + amount_text(shipping),
        "HND " + amount_text(handling),
        ("@X0E" if colour else "") + "TOT " + amount_text(total) + " @TOTAL@"]


def compare(store, name, expected):
    data = store.read(name)
    check(data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b""), f"{name}: DOS line ends throughout")
    got = data.decode("cp437").split("\r\n")[:-1]
    for n, (g, e) in enumerate(zip(got, expected), 1):
        check(g == e, f"{name} line {n}:\n  got      {g!r}\n  expected {e!r}")
    check(len(got) == len(expected), f"{name}: {len(got)} lines, expected {len(expected)}")
    mode = stat.S_IMODE(os.stat(store.path(name)).st_mode)
    check(mode == 0o600, f"{name} is readable by others (mode {mode:o})")


def test_cod_order():
    with cod_store() as store, enter(store) as s:
        subtotal, _, tax, _, handling, total = expected_amounts()
        check(amount_text(tax).endswith("-0.50") and amount_text(subtotal).count(",") == 4 and
              "**out of range**" in amount_text(handling), "the amounts cover -0.50, four commas and out of range")
        mark(s, 1, 1, 12, "gift wrap")
        mark(s, 1, 2, 1)
        to_payment_menu(s)
        check(s.screen.find("1)") is not None and s.screen.row(6)[27:] .startswith("1) Cash On Delivery (COD)"),
              f"COD is the only method, numbered 1 at (6, 28): {s.screen.row(6)!r}")
        check(s.screen.row(7)[27:].startswith("C) Cancel"), "cancel follows on row 7")
        answer(s, "1", "YOUR DETAILS")
        settle(s)
        check(s.screen.row(10).startswith("1) Name:") and s.screen.row(17).startswith("8) Shipping method?"),
              "the form numbers name 1 to shipping 8 for COD")
        fill_form(s, FORM)
        # At the review, 5 asks for the zip again and 8 for the shipping method.
        preview = finish_order(s, shipping="2", review=[("5", ["23219"]), ("8", ["1"])])
        check("INVOICE 00001 Cash On Delivery" in preview, f"the preview shows the invoice:\n{preview}")
        for name in ("INV/QTE_1.TXT", "INV/INV_1.TXT"):
            compare(store, name, expected_document(store, colour=False, archive=False))
        compare(store, "INV/INV_1.TMP", expected_document(store, colour=True, archive=False))
        compare(store, "INV/1.INV", expected_document(store, colour=True, archive=True))
        check(store.read("INV/QMART.CNT") == b"2", f"counter advanced to 2: {store.read('INV/QMART.CNT')!r}")
        stock = {r["STOCKNO"].strip(): r["QUANTITY"] for r in dbfread.DBF(store.path("QMART.DBF"))}
        check(stock == {"BIG-1": "     8", "NEG-2": "     4"}, f"stock lowered, right-aligned: {stock}")
        check(store.read("PURCHASE.1") ==
              b"Quillmart Version SE01\r\n\r\nJOHN Q PUBLIC has completed an online purchase",
              f"purchase note: {store.read('PURCHASE.1')!r}")
        use = store.read("QMART.USE")
        check(len(use) == 2 * 212, f"QMART.USE holds the header and one caller: {len(use)} bytes")
        # Callers' names, addresses and telephone numbers: the owner's alone.
        for name in ("PURCHASE.1", "QMART.USE"):
            mode = stat.S_IMODE(os.stat(store.path(name)).st_mode)
            check(mode == 0o600, f"{name} is readable by others (mode {mode:o})")
        record = use[212:]
        field = lambda at, size: record[at:at + size].split(b"\0")[0].decode("cp437")  # noqa: E731
        check(struct.unpack_from("<H", record)[0] == 2 and field(2, 26) == "JOHN Q PUBLIC", "caller's record 2")
        check([field(28, 26), field(80, 31), field(111, 31), field(142, 26), field(168, 12), field(180, 16),
               field(196, 16)] == SAVED, "the form is saved in the customer record")

        # A quote on screen afterwards: no number taken, nothing archived.
        answer(s, "4", "Enter Tax Exemption Number")
        answer(s, "", "Enter intended payment method - ")
        answer(s, "1", "Enter two (2) letter state designator")
        answer(s, "virginia", "Enter preferred shipping method - ")
        settle(s)
        check(s.screen.row(10)[27:].startswith("2) AIR"), f"AIR, configured third, is listed second: {s.screen.row(10)!r}")
        answer(s, "2", "Press (Enter)")
        settle(s)
        # The method printed is the payment menu's last choice (the order's COD).
        check(s.screen.find("INVOICE 00002 Cash On Delivery") is not None,
              f"the quote shows the next number:\n{s.screen.text()}")
        check(s.screen.find("TAX          $ 0.00") is not None, "outside the tax state: no state tax")
        check(s.screen.find("SHP         $ 20.00") is not None, "AIR is a flat 20.00")
        check(s.screen.find("|VI|") is not None, "the quote's state is the first two letters")
        check(s.screen.find("@X0E") is None and s.screen.find("TAIL") is None, "colour codes act, the tail is dropped")
        s.send("\r")
        s.wait_for("Enter Selection - ")
        check(store.read("INV/QMART.CNT") == b"2" and not os.path.exists(store.path("INV/2.INV")),
              "a quote takes no number and archives nothing")
        answer(s, "8", "")
        check(s.wait_exit() == 0, "leaves")
        check(not os.path.exists(store.path("INV/INV_1.TMP")), "the call's copies are deleted at the end")
        check(os.path.exists(store.path("INV/1.INV")), "the archive stays")


def test_cancels():
    with cod_store() as store, enter(store) as s:
        to_payment_menu(s)
        answer(s, "c", "Enter Selection - ")  # cancel at the payment menu
        to_payment_menu(s)
        answer(s, "1", "YOUR DETAILS")
        fill_form(s, FORM)
        s.wait_for("Enter Shipping desired:")
        answer(s, "1", "To Continue")
        answer(s, "C", "PURCHASE MENU")
        answer(s, "4", "PURCHASE MENU")  # an empty cart cannot check out
        settle(s)
        check(s.screen.find("Enter Selection - ") is not None, "the purchase screen again")
        answer(s, "5", "MAIN MENU")  # cancel
        use = store.read("QMART.USE")
        check(use[212 + 28:212 + 41].split(b"\0")[0] == b"@TOTAL@ SMITH", "a cancelled order still saves the form")
        mark(s, 1, 2, 1)
        to_payment_menu(s)
        answer(s, "1", "YOUR DETAILS")
        preview = finish_order(s, confirm="c")  # the returning caller is asked only for shipping
        check("INVOICE 00001" in preview, "the preview was built")
        check(not os.path.exists(store.path("INV/QMART.CNT")) and not os.path.exists(store.path("INV/1.INV")) and
              not os.path.exists(store.path("PURCHASE.1")), "a cancel at the final screen records nothing")
        stock = [r["QUANTITY"] for r in dbfread.DBF(store.path("QMART.DBF"))]
        check(stock == ["20", "5"], f"stock unchanged: {stock}")
        answer(s, "8", "")
        check(s.wait_exit() == 0, "leaves")


run_tests(test_cod_order, test_cancels)
