"""Card orders as a caller: the masked echo, a check-digit failure with the
tries count, an invalid expiry, the dashed number in the final documents; the
refusal screens of card types the store does not take and the restart; the
abort key; a number on the refused-card list ending the call."""

import os
import time

from qmart_harness import Session, check, run_tests
from order_fixture import Item, answer, enter, fill_form, finish_order, mark, order_store, settle, to_payment_menu

DOC = "CARD @CARDTYPE@|@CARDNUMBER@|@CCEXPIRE@|@TYPEORD@\n@ITEMS@\n"
ARC = "ARCHIVE @INVNO@ @CARDNUMBER@\n"
TRIES = "Error! Invalid Number (4) tries remaining!"


def card_store():
    return order_store([Item("PARTS", "P-1", "WIDGET", 10.0)], {1: {"QUANTITY": "U"}},
                       templates={"DOC.TPL": DOC, "ARC.TPL": ARC}, trashcan="\n4000000000000002\n")


def card_prompt(s):
    answer(s, "1", "Enter Card Number:")
    settle(s)


def test_card_order():
    with card_store() as store, enter(store) as s:
        mark(s, 1, 1, 2)
        to_payment_menu(s)
        check(s.screen.row(6)[27:].startswith("1) Credit Card") and s.screen.row(7)[27:].startswith("2) Cash On"),
              "credit card is 1, COD 2")
        card_prompt(s)
        check(s.screen.row(9)[49:].startswith("Visa") and s.screen.row(10)[49:].startswith("MasterCard") and
              s.screen.row(12)[49:].startswith("A)bort Entry"), "the accepted cards and the abort key")
        s.send("4111 1111 1111 1112")
        settle(s)
        typed = s.screen.row(7)[21:40]
        check(typed == "\u2219" * 19, f"every typed character echoes as 0xF9: {typed!r}")
        s.send("\r")
        s.wait_for(TRIES)
        row, col = s.screen.find(TRIES)
        check(row == 22 and col == (80 - len(TRIES)) // 2 + 1, f"the tries message is centred on row 22: {row, col}")
        s.wait_for("Enter Card Number:", timeout=10)
        time.sleep(5.5)
        s.pump(0.2)
        check(s.screen.find(TRIES) is None, "the message goes after five seconds")
        answer(s, "4111-1111-1111-1111", "Enter expiration date:")
        settle(s)
        check(s.screen.row(7)[22:].startswith("Visa"), f"the card type is shown: {s.screen.row(7)!r}")
        check("1111" not in s.screen.text(), "the number is never shown")
        answer(s, "1396", "(3) tries remaining!".replace("(3)", "(4)"), timeout=5)
        time.sleep(5.5)
        expiry = time.strftime("%m%y")
        answer(s, expiry, "2) Name:")
        settle(s)
        check(s.screen.row(8).startswith("1) Expire Date:") and s.screen.row(8)[22:26] == expiry,
              f"the expiry on row 8: {s.screen.row(8)!r}")
        check(s.screen.row(17).startswith("9) Shipping method?"), "a card order numbers shipping 9")
        fill_form(s, ["ANN CARD", "2 HIGH ST", "NORFOLK", "VA", "23510", "555-0101", "555-0102"])
        preview = finish_order(s)
        check("Visa |4111111111111111|" in preview, f"the preview shows the bare digits:\n{preview}")
        doc = store.read("INV/INV_1.TXT").decode("cp437")
        check(doc.startswith(f"CARD Visa |4111-1111-1111-1111|{expiry}|Credit Card     \r\n"),
              f"the receipt carries the dashed number: {doc[:80]!r}")
        check(store.read("INV/1.INV") == b"ARCHIVE 00001 4111-1111-1111-1111\r\n", "archive copy")
        answer(s, "8", "")
        check(s.wait_exit() == 0, "leaves")
        line = store.log.wait_for("order recorded: invoice 1, total ")
        check(line is not None and line.text.endswith(", paid by credit card") and line.level == "notice",
              f"the order is logged: {store.log.all()!r}")
        check(not any("1111" in line.raw for line in store.log.all()), "no card number in the log")


def test_refusals_and_the_refused_list():
    with card_store() as store, enter(store) as s:
        mark(s, 1, 1, 1)
        to_payment_menu(s)
        card_prompt(s)
        answer(s, "a", "Enter Selection - ")  # abort: back to the main menu
        for number, name in (("3530111333300000", "J C B"), ("378282246310005", "American Express ")):
            to_payment_menu(s)
            card_prompt(s)
            answer(s, number, "Sorry, We do not accept")
            row, col = s.screen.find("Sorry, We do not accept")
            check(row == 10 and col == (80 - 33 - len(name)) // 2, f"{name}: refusal at {row, col}")
            check(s.screen.row(10)[col - 1 + 33:].rstrip() == name.rstrip(), f"names {name!r}: {s.screen.row(10)!r}")
            answer(s, "", "Enter payment method - ")  # the order dialogue starts again
            answer(s, "C", "Enter Selection - ")
        to_payment_menu(s)
        card_prompt(s)
        answer(s, "4000 0000 0000 0002", "Your Card Information Is Unacceptable!")
        check(s.screen.find("This Transaction Has Been Recorded And Will Be Reported") is not None, "the warning")
        check(s.wait_exit(20) == 0, "the call ends with status 0")
        check(not os.path.exists(store.path("PURCHASE.1")) and os.listdir(store.path("INV")) == [],
              "nothing is ordered")


def test_five_failures_end_the_call():
    # The clock runs ten times fast: the five-second pauses take half a second.
    for bad_card in (True, False):
        with card_store() as store, Session(store, ["DOOR.SYS", "PORT:STD:0"], faketime="+0 x10") as s:
            s.pass_title(20)
            mark(s, 1, 1, 1)
            to_payment_menu(s)
            card_prompt(s)
            if not bad_card:
                answer(s, "4111111111111111", "Enter expiration date:")
            for attempt, typed in enumerate(["4111abcd11111111", "9" * 40, "   ", "4111111111111112", "-"]
                                            if bad_card else ["13" + time.strftime("%y"), "ab99", "129", "0000", "x"]):
                s.send(typed + "\r")
                if attempt < 4:
                    s.wait_for(f"Error! Invalid Number ({4 - attempt}) tries remaining!")
                    s.wait_for("Enter Card Number:" if bad_card else "Enter expiration date:")
                    deadline = time.monotonic() + 10
                    while s.screen.find("tries remaining") and time.monotonic() < deadline:
                        s.pump(0.1)
            s.wait_for("Your Card Information Is Unacceptable!", 15)
            check(s.wait_exit(20) == 0, "the call ends")
            check(not os.path.exists(store.path("PURCHASE.1")), "nothing ordered")


run_tests(test_card_order, test_refusals_and_the_refused_list, test_five_failures_end_the_call)
