"""Stores for the order tests: a catalog converted by the real 2qmart, the
settings and rule files written by the real qmart-setup, small screens, and
the steps a caller takes to mark items and place an order."""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.environ.get("QM_SOURCE", ""), "tests", "store"))

from qmart_harness import QM_BIN, QM_SOURCE, Session, check, door_sys, skip_receipt_download  # noqa: E402
from store_fixture import Item, answer, make_store, settle  # noqa: E402,F401

ITEM_PROMPT = "D) Download Picture  Num) Select by Number  S)tock No.   ?"

SCREENS = {
    "SCR/WARNSCR": "@X0CWARNING SCREEN@X07\n",
    "SCR/ordscr": "@X0BPAYMENT@X07\n",
    "SCR/ord1scr": "@X0BQUOTE PAYMENT@X07\n",
    "SCR/ord2scr": "@X0BQUOTE STATE@X07\n",
    "SCR/ord3scr": "@X0BQUOTE SHIPPING@X07\n",
    "SCR/ord4scr": "@X0BTAX EXEMPTION@X07\n",
    "SCR/datascr": "@X0BYOUR DETAILS@X07\n",
    "SCR/purcscr": "@X0BPURCHASE MENU@X07\n",
    "SCR/fiscr": "@X0BCONFIRM ORDER@X07\n",
    "SCR/tyscr": "@X0BTHANK YOU@X07\n",
}

SETTINGS = {
    "board_name": "TEST BOARD",
    "processor_name": "TEST PROCESSOR",
    "document_template": "DOC.TPL",
    "archive_template": "ARC.TPL",
    "title_screen": "Y",
    "accept_credit_card": "Y", "accept_cod": "Y", "accept_money_order": "N", "accept_check": "N",
    "accept_visa": "Y", "accept_mastercard": "Y", "accept_american_express": "N", "accept_discover": "N",
    "accept_diners_club": "N", "accept_diners_ancillary": "N", "accept_carte_blanche": "N",
    "accept_bankcard": "N", "mask_card_number": "Y",
    "ship_method_1": "GROUND", "ship_method_2": "", "ship_method_3": "AIR", "ship_method_4": "",
    "ship_method_5": "",
    "handling_credit_card": "N", "handling_cod": "Y", "handling_money_order": "N", "handling_check": "N",
    "handling_rate": "0.02",
    "sales_tax_rate": "0.05", "tax_state": "VA", "ask_tax_exemption": "Y",
    "vtax_rate": "0", "gst_rate": "0", "pst_rate": "0", "pst_on_gst": "N", "use_pnt_table": "N",
}

STD = "cod 0\nmoney_order 0\ncredit_card 0\ncheck 0\n"
WGT = "1 5.00 10 0.05 N\n3 20.00 0 0 Y\n"
PNT = "1 1000 0.12\n"


def setup_tool(store, kind, text, name):
    path = os.path.join(store.dir, name + ".txt")
    with open(path, "w") as f:
        f.write(text)
    r = subprocess.run([os.path.join(QM_BIN, "qmart-setup"), "write", kind, path, name], cwd=store.dir,
                       capture_output=True, text=True)
    check(r.returncode == 0, f"qmart-setup write {kind}: {r.stderr}")
    os.remove(path)


def write_settings(store, **overrides):
    """QMART.CNF from the demonstration text with SETTINGS and the overrides."""
    values = dict(SETTINGS, **overrides)
    text = open(os.path.join(QM_SOURCE, "examples", "config", "qmart.cnf.txt"), encoding="utf-8").read()
    for name, value in values.items():
        text, n = re.subn(rf"^{name}\s*=.*$", f"{name} = {value}", text, flags=re.M)
        check(n == 1, f"no field {name} in the demonstration settings")
    setup_tool(store, "config", text, "QMART.CNF")
    ck = open(os.path.join(QM_SOURCE, "examples", "config", "ck.dat.txt"), encoding="utf-8").read()
    setup_tool(store, "check", ck, "CK.DAT")


def order_store(items, changes=None, templates=None, std=STD, wgt=WGT, pnt=PNT, trashcan="4000000000000002\n",
                **settings):
    """A store ready for orders."""
    store = make_store(items, changes)
    write_settings(store, **settings)
    for name, text in SCREENS.items():
        store.write(name, text)
    os.makedirs(store.path("INV"), exist_ok=True)
    for name, text in (templates or {}).items():
        store.write(name, text)
    setup_tool(store, "handling", std, "QMART.STD")
    setup_tool(store, "weight", wgt, "QMART.WGT")
    setup_tool(store, "breaks", pnt, "QMART.PNT")
    store.write("trashcan", trashcan)
    return store


def enter(store, drop="DOOR.SYS", timeout=20):
    s = Session(store, [drop, "PORT:STD:0"])
    s.pass_title(timeout)
    return s


def mark(s, category, item, quantity, note=""):
    """From the main menu: browse a category and mark an item; back at the main menu."""
    answer(s, "1", "M)ain Menu:")
    answer(s, str(category), ITEM_PROMPT)
    answer(s, str(item), "Enter Quantity Desired:")
    answer(s, str(quantity), "<Return> when completed:")
    answer(s, note, ITEM_PROMPT)
    answer(s, "F", "M)ain Menu:")
    answer(s, "M", "Enter Selection - ")


def line(s, text):
    """Types a line and lets the door draw its answer."""
    s.send(text + "\r")
    settle(s, 0.15)


def at(s, row, col, text):
    """True when the caller's screen shows text at (row, col)."""
    return s.screen.row(row)[col - 1:col - 1 + len(text)] == text


def to_payment_menu(s, exemption=""):
    answer(s, "6", "Press (Enter)")
    s.send("\r")
    s.wait_for("Enter Tax Exemption Number")
    answer(s, exemption, "Enter payment method - ")
    settle(s)


def fill_form(s, fields):
    """Answers the empty fields of the form in order, then the shipping list."""
    for value in fields:
        line(s, value)


def finish_order(s, shipping="1", confirm="Y", review=()):
    """From the shipping question to the end of the order; returns the preview's
    screen text.  `review`: (item number, answers) changes made at the review."""
    s.wait_for("Enter Shipping desired:")
    answer(s, shipping, "To Continue")
    for item, answers in review:
        line(s, item)
        for text in answers:
            line(s, text)
        s.wait_for("To Continue")
    answer(s, "C", "PURCHASE MENU")
    s.wait_for("Enter Selection - ")
    s.send("4\r")
    s.wait_for("Press (Enter)")
    settle(s)
    preview = s.screen.text()
    s.send("\r")
    s.wait_for("Enter your selection?")
    s.send(confirm + "\r")
    if confirm[:1].upper() != "C":
        s.wait_for("THANK YOU")
        s.wait_for("Press (Enter)")
        s.send("\r")
        skip_receipt_download(s)
    s.wait_for("Enter Selection - ")
    return preview


# ---- what the documents should hold --------------------------------------------

def amount_text(x):
    """The documents' amount layout, worked out here independently."""
    text = "%.2f" % abs(x)
    whole, cents = text.split(".")
    if len(whole) > 14:
        body = "**out of range**"
    else:
        body = ("-" if x < 0 and text != "0.00" else "") + f"{int(whole):,}" + "." + cents
    blanks = max(0, 14 - (len(body) + 1))
    return " " * blanks + "$ " + body


def round2(x):
    return float("%.2f" % x)
