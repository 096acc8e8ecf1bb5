"""What a confirmed order leaves when the store's files are not as they should
be: QMART.PNT missing with price breaks switched on, a damaged invoice
counter, a missing document template, no INV directory."""

import os
import shutil

import dbfread

from qmart_harness import check, run_tests
from order_fixture import Item, answer, enter, fill_form, finish_order, mark, order_store, to_payment_menu

DOC = "INVOICE @INVNO@ @BREAK@\n"
ARC = "ARCHIVE @INVNO@\n@ITEMS@\n"
FORM = ["ANN", "1 ROAD", "TOWN", "VA", "12345", "1", "2"]


def failure_store(**settings):
    return order_store([Item("PARTS", "P-1", "WIDGET", 10.0)], {1: {"QUANTITY": "9"}},
                       templates={"DOC.TPL": DOC, "ARC.TPL": ARC}, accept_credit_card="N",
                       ask_tax_exemption="N", **settings)


def order(s, form=FORM):
    answer(s, "6", "Press (Enter)")
    s.send("\r")
    s.wait_for("Enter payment method - ")
    answer(s, "1", "YOUR DETAILS")
    fill_form(s, form)
    return finish_order(s)


def stock(store):
    return [r["QUANTITY"].strip() for r in dbfread.DBF(store.path("QMART.DBF"))]


def test_price_breaks_file_missing():
    with failure_store(use_pnt_table="Y") as store, enter(store) as s:
        os.remove(store.path("QMART.PNT"))
        mark(s, 1, 1, 2)
        answer(s, "4", "Enter intended payment method - ")
        answer(s, "1", "Enter two (2) letter state designator")
        answer(s, "VA", "Enter preferred shipping method - ")
        answer(s, "1", "Press (Enter)")
        s.send("\r")
        s.wait_for("Enter Selection - ")
        check(not os.path.exists(store.path("INV/QTE_1.TXT")), "a quote without QMART.PNT writes no copy")
        order(s, [v for v in FORM if v != "VA"])  # the quote's state is kept
        check(store.read("INV/1.INV").startswith(b"ARCHIVE 00001\r\n"), "the confirmed order is still archived")
        check(store.read("INV/QMART.CNT") == b"2" and stock(store) == ["7"], "numbered and taken from stock")
        answer(s, "8", "")
        check(s.wait_exit() == 0, "leaves")


def test_damaged_counter():
    with failure_store() as store, enter(store) as s:
        store.write("INV/QMART.CNT", b"garbage")
        mark(s, 1, 1, 1)
        answer(s, "6", "Press (Enter)")
        s.send("\r")
        s.wait_for("Enter payment method - ")
        answer(s, "1", "YOUR DETAILS")
        fill_form(s, FORM)
        s.wait_for("Enter Shipping desired:")
        answer(s, "1", "To Continue")
        answer(s, "C", "PURCHASE MENU")
        answer(s, "4", "Press (Enter)")
        s.send("\r")
        answer(s, "Y", "Your order could not be recorded.")
        check(store.read("INV/QMART.CNT") == b"garbage", "the counter is left for the sysop")
        check(not [n for n in os.listdir(store.path("INV")) if n.endswith(".INV")], "nothing archived")
        check(stock(store) == ["9"] and not os.path.exists(store.path("PURCHASE.1")), "stock and note untouched")
        s.wait_for("Press (Enter)", 15)
        s.send("\r")
        s.wait_for("Enter Selection - ")
        answer(s, "8", "")
        check(s.wait_exit() == 0, "leaves")


def test_missing_template_and_inv_directory():
    with failure_store() as store, enter(store) as s:
        os.remove(store.path("DOC.TPL"))
        shutil.rmtree(store.path("INV"))
        mark(s, 1, 1, 3)
        order(s)
        check(sorted(os.listdir(store.path("INV"))) == ["1.INV", "QMART.CNT", "QMART.LCK"],
              f"INV is made; no copies without the template: {os.listdir(store.path('INV'))}")
        check(stock(store) == ["6"], "stock lowered")
        answer(s, "8", "")
        check(s.wait_exit() == 0, "leaves")


run_tests(test_price_breaks_file_missing, test_damaged_counter, test_missing_template_and_inv_directory)
