"""Quotes built from the main menu as a table of cases: the state tax on COST in and
outside the tax state, the exemption number, shipping by weight and flat,
handling by the intended method, the price break line appearing and
vanishing."""

from qmart_harness import check, run_tests
from order_fixture import Item, amount_text, answer, enter, mark, order_store, round2, settle

DOC = "SUB @SUB_TOTAL@\nBRK @BREAK@\nTAX @TAX@\nSHP @SHIPPING@\nHND @HANDLING@\nTOT @TOTAL@\n"
# Template lines are read 179 characters at a time: a token that ends at the
# limit is replaced, one cut by it is not, and a far longer line goes through
# in pieces.
LONG = ("x" * 171 + "@TOTAL@\n"
        + "y" * 175 + "@SUB_TOTAL@\n"
        + "z" * 300 + "@SUB_TOTAL@" + "z" * 2000 + "\n")

COST, MARKUP, WEIGHT, QTY = 100.0, 0.20, 2.5, 5   # 12.5 pounds, cost total 500


def quote(s, method, exemption, state, shipping):
    answer(s, "4", "Enter Tax Exemption Number")
    answer(s, exemption, "Enter intended payment method - ")
    answer(s, method, "Enter two (2) letter state designator")
    answer(s, state, "Enter preferred shipping method - ")
    answer(s, shipping, "Press (Enter)")
    settle(s)
    copy = s.store.read("INV/QTE_1.TXT").decode("cp437").split("\r\n")
    shown = {row[:3]: row[4:] for row in copy if row[:3] in ("SUB", "BRK", "TAX", "SHP", "HND", "TOT")}
    s.send("\r")
    s.wait_for("Enter Selection - ")
    return shown


def test_quote_amounts():
    subtotal = round2(QTY * (COST + COST * MARKUP))  # 600.00
    cases = [
        # method, exemption, state, shipping, tax, shipping charge, handling, break shown
        ("2", "", "VA", "1", QTY * COST * 0.05, 5.00 + 2.5 * 16 * 0.05, 0.02 * subtotal, False),
        ("2", "", "nc", "1", 0.0, 7.00, 0.02 * subtotal, False),
        ("1", "", "va", "2", 25.00, 20.00, 0.0, False),
        ("1", "TX-EXEMPT-9", "VA", "2", 0.0, 20.00, 0.0, False),
    ]
    for pnt, shows_break in (("1 1000 0.12\n", False), ("1 400 0.10\n", True)):
        with order_store([Item("PARTS", "P-1", "WIDGET", 10.0)],
                         {1: {"COST": COST, "MARKUP": MARKUP, "WEIGHT": WEIGHT, "TAXABLE": "Y", "QUANTITY": "U"}},
                         templates={"DOC.TPL": DOC + LONG, "ARC.TPL": DOC}, pnt=pnt) as store, enter(store) as s:
            mark(s, 1, 1, QTY)
            for method, exemption, state, shipping, tax, ship, handling, _ in cases:
                shown = quote(s, method, exemption, state, shipping)
                total = round2(tax) + round2(ship) + round2(handling) + subtotal
                expected = {"SUB": amount_text(subtotal), "TAX": amount_text(tax), "SHP": amount_text(ship),
                            "HND": amount_text(handling), "TOT": amount_text(total)}
                if shows_break:
                    expected["BRK"] = amount_text(500 + 0.10 * 500)
                what = f"{pnt.strip()} / method {method} exemption {exemption!r} state {state} shipping {shipping}"
                check(shown == expected, f"{what}:\n  shown    {shown}\n  expected {expected}")
            lines = store.read("INV/QTE_1.TXT").decode("cp437").split("\r\n")
            long_lines = lines[-4:-1]
            check(long_lines[0] == "x" * 171 + amount_text(total), f"token at the limit: {long_lines[0][160:]!r}")
            check(long_lines[1] == "y" * 175 + "@SUB_TOTAL@", f"token cut by the limit: {long_lines[1][160:]!r}")
            check(long_lines[2] == "z" * 300 + amount_text(subtotal) + "z" * 2000, "a far longer line")
            answer(s, "8", "")
            check(s.wait_exit() == 0, "leaves")


run_tests(test_quote_amounts)
