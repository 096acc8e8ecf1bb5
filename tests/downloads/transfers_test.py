"""A caller takes home an item's picture by XMODEM, a quote by YMODEM and the
receipt of a confirmed order by ZMODEM, through the demonstration store's
transfer programs (lrzsz's sx, sb and sz) and received by lrzsz's rx, rb and
rz on the caller's side of the line: byte for byte what the store holds, on a
PORT:STD:0 line and on a PORT:TTY: line, with the dialogue's texts where they
belong."""

import random

from qmart_harness import run_tests
from download_fixture import (FORM, ITEM_PROMPT, PICTURE_QUESTION, SELECTION, Item, answer, at, check,
                              download_store, enter, receive, same_as_sent, settle, wait_at)

# Not a multiple of 128, so the XMODEM padding shows.
PICTURE = random.Random(13).randbytes(70001)
ITEMS = [Item("PARTS", "P-1", "WIDGET", 10.0), Item("PARTS", "P-2", "GADGET", 20.0)]
CHANGES = {1: {"QUANTITY": "9", "GIFNAME": "WIDGET.GIF"}, 2: {"QUANTITY": "9"}}


def dialogue(s, title):
    s.wait_for(SELECTION)
    settle(s)
    check(at(s, 3, 28, title), f"the title {title!r} at (3, 28): {s.screen.row(3)!r}")
    check(s.screen.find("PROTOCOLS") is not None, "the protocols of SCR\\ftscr are shown")
    check(s.screen.row(23).startswith("Enter your selection?"), f"the question on row 23: {s.screen.row(23)!r}")


def completed(s, line, what, choice, sent, shown):
    status, got = receive(s, choice)
    check(status == 0, f"{line}: the receiver of the {what} ended with {status}")
    check(same_as_sent(got, sent, choice),
          f"{line}: the {what} arrived as sent ({len(got or b'')} bytes received, {len(sent)} sent)")
    wait_at(s, 18, 31, "Transfer complete")
    check(s.screen.find(f"Sending {shown} now...") is not None, f"{line}: the name shown is {shown}")


def picture_by_xmodem(s, line):
    answer(s, "1", "M)ain Menu:")
    answer(s, "1", ITEM_PROMPT)
    answer(s, "D", PICTURE_QUESTION)
    s.send("1\r")
    dialogue(s, " Download the Picture")
    completed(s, line, "picture", "3", PICTURE, "WIDGET.GIF")
    # The list starts again from the top of its category.
    s.wait_for("ITEM LIST")
    s.wait_for(ITEM_PROMPT)
    answer(s, "2", "Enter Quantity Desired:")
    answer(s, "1", "<Return> when completed:")
    answer(s, "", ITEM_PROMPT)
    answer(s, "F", "M)ain Menu:")
    answer(s, "M", "Enter Selection - ")


def quote_by_ymodem(s, line, store):
    s.send("5\r")
    dialogue(s, "  Download the Quote")
    completed(s, line, "quote", "2", store.read("INV/QTE_1.TXT"), "QTE_1.TXT")
    check(b"INVOICE 00001 FOR JOHN Q PUBLIC" in store.read("INV/QTE_1.TXT"), "the quote was built for the caller")
    s.wait_for("Enter Selection - ")


def receipt_by_zmodem(s, line, store):
    answer(s, "6", "Press (Enter)")
    s.send("\r")
    answer(s, "", "Enter payment method - ")
    answer(s, "1", "YOUR DETAILS")
    for value in FORM:
        s.send(value + "\r")
        settle(s, 0.15)
    s.wait_for("Enter Shipping desired:")
    answer(s, "1", "To Continue")
    answer(s, "C", "PURCHASE MENU")
    s.wait_for("Enter Selection - ")
    answer(s, "4", "Press (Enter)")
    s.send("\r")
    s.wait_for("Enter your selection?")
    answer(s, "Y", "THANK YOU")
    s.wait_for("Press (Enter)")
    s.send("\r")
    dialogue(s, " Download the Receipt")
    completed(s, line, "receipt", "1", store.read("INV/INV_1.TXT"), "INV_1.TXT")
    check(b"INVOICE 00001 FOR JOHN Q PUBLIC" in store.read("INV/INV_1.TXT"), "the receipt is the order's invoice")
    s.wait_for("Enter Selection - ")


def test_all_three_on_both_lines():
    for line in ("std", "tty"):
        with download_store(ITEMS, CHANGES, pictures={"WIDGET.GIF": PICTURE}) as store, enter(store, line) as s:
            picture_by_xmodem(s, line)
            quote_by_ymodem(s, line, store)
            receipt_by_zmodem(s, line, store)
            if line == "tty":
                s.pump(0.2)
                check(b"Running for the caller: QSZ.BAT 0, 0 /" in bytes(s.local.raw),
                      "the sysop's screen said what ran, with a line without a UART's base and IRQ")
            s.send("8\r")
            check(s.wait_exit() == 0, f"{line}: the call ends with status 0")


run_tests(test_all_three_on_both_lines)
