"""Check entry as a caller sees it: the check picture filling in at its
places, refusals with their explanations, "@" to abort, and bank details."""

import os

from qmart_harness import check, run_tests, Store
from checks_fixture import (REVIEW, bank_details, check_store, company_check, fill_cart, finish_order,
                            personal_check, reply, start, to_check)


def at(s, row, col, text):
    found = s.screen.row(row)[col - 1:col - 1 + len(text)]
    check(found == text, f"({row}, {col}) should hold {text!r}; the row is {s.screen.row(row)!r}")


def no_tables(store):
    tables = [n for n in os.listdir(store.path("CHECKS")) if n.upper().endswith(".DBF")]
    check(tables == [], f"no check was recorded: {tables}")


def test_personal_check_picture():
    with check_store(Store()) as store, start(store) as s:
        fill_cart(s)
        personal_check(s)
        at(s, 2, 3, "Mary Ann Jones")
        at(s, 3, 3, "John Q Public")
        at(s, 4, 3, "12 Main Street")
        at(s, 5, 3, "New York, NY, 10001")
        at(s, 6, 3, "(212) 555-1234")
        at(s, 2, 64, "1001")
        at(s, 14, 6, "011000015")
        at(s, 14, 19, "987654")
        at(s, 3, 36, "123-45-6789")
        at(s, 9, 16, "Check Test Board")
        check(s.screen.row(3)[63:71].count("/") == 2, f"the date at (3, 64): {s.screen.row(3)!r}")
        check(s.screen.cell(2, 3).bg == "blue" and s.screen.cell(2, 3).fg == "white", "values white on blue")
        check(s.screen.find("Names on the account") is not None, "the personal review menu SCR\\CMNU2")
        check(s.screen.find("Press <ENTER> to continue or ITEM NUMBER to change?") == (23, 1), "review prompt")

        # Change the state from the review: XX is refused with its explanation,
        # and "@" then keeps the state it had.
        reply(s, "4", "Enter State?")
        reply(s, "xx", "That is not a state we know")
        reply(s, "", "Enter State?")
        reply(s, "@", REVIEW)
        at(s, 5, 3, "New York, NY, 10001")
        # Change the check number: a two-character number is asked again
        # without an explanation.
        reply(s, "7", "Check Number?")
        reply(s, "12", "Check Number?")
        check(s.screen.find("cannot be right") is None, "no explanation for a short check number")
        reply(s, "1002", REVIEW)
        at(s, 2, 64, "1002")
        s.send("\r")
        finish_order(s)
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")
        # The customer record takes the name, address and phone from the check.
        customers = store.read("QMART.USE")
        for text in (b"Mary Ann Jones", b"12 Main Street", b"New York", b"NY", b"10001", b"2125551234"):
            check(text in customers, f"QMART.USE holds {text!r}")


def test_refusals_and_long_answers():
    with check_store(Store()) as store, start(store) as s:
        fill_cart(s)
        to_check(s, "p")
        s.wait_for("C)hecking or S)avings")
        reply(s, "x", "C)hecking or S)avings")  # anything else is asked again
        reply(s, "s", "Do you have a check with you")
        reply(s, "y", "Primary Name:")
        reply(s, "cher", "Is there another name on the account?")
        reply(s, "@", "Is there another name on the account?")  # this question has no abort
        reply(s, "n", "Street Address?")
        at(s, 2, 3, "Cher ")
        reply(s, "x" * 60 + "\x01\x1b", "Enter City?")  # cut at 40; control bytes are not taken
        at(s, 4, 3, "X" + "x" * 39 + " ")
        reply(s, "springfield", "Enter State?")
        reply(s, "il", "Enter Zipcode?")
        reply(s, "62701", "Enter phone number")
        for bad in ("555-555-1212", "911-234-5678", "123-456-1234", "555-1234"):
            reply(s, bad, "That telephone number cannot be right")
            reply(s, "", "Enter phone number")
        reply(s, "217 555 0100", "Check Number?")
        reply(s, "1234", "Enter ROUTING number?")
        for bad in ("011000016", "000000000", "1234"):
            reply(s, bad, "That routing number does not check out")
            reply(s, "", "Enter ROUTING number?")
        reply(s, "011000015", "Account Number?")
        for bad in ("00123400", "9981234", "0012"):
            reply(s, bad, "That account number cannot be right")
            reply(s, "", "Account Number?")
        reply(s, "987654", "Security Number  (D/S)")
        reply(s, "d", "Enter Drivers License?")
        reply(s, "q123456", "That is not a state we know")
        reply(s, "", "Enter Drivers License?")
        reply(s, "il9876543", REVIEW)
        at(s, 2, 36, "IL9876543")
        # Both kinds may be given: the licence stays when a number is added.
        reply(s, "10", "Security Number  (D/S)")
        reply(s, "s", "Enter Social Security Number?")
        for bad in ("650-12-3456", "000-12-3456", "123-00-4567", "123-45-0000", "12345678"):
            reply(s, bad, "That social security number cannot be right")
            reply(s, "", "Enter Social Security Number?")
        reply(s, "078-05-1120", REVIEW)
        at(s, 2, 36, "IL9876543")
        at(s, 3, 36, "078-05-1120")
        at(s, 6, 3, "(217) 555-0100")
        s.send("\r")
        s.wait_for("Enter Shipping desired:")
        s.hang_up()
        check(s.wait_exit() == 0, "a lost caller ends the call with status 0")
        no_tables(store)


def test_abort_and_no_check():
    """"@" abandons the order from each first question; "N" explains why a
    check is needed.  Each returns to the main menu with nothing recorded."""
    with check_store(Store()) as store, start(store) as s:
        fill_cart(s)
        to_check(s, "@")
        s.wait_for("Enter Selection - ")
        to_check(s, "P")
        reply(s, "@", "Enter Selection - ")
        to_check(s, "C")
        reply(s, "N", "You need the check in front of you")
        check(s.screen.find("Press (Enter) to continue") is not None, "the explanation pauses")
        reply(s, "", "Enter Selection - ")
        to_check(s, "C")
        reply(s, "Y", "Company Name:")
        reply(s, "Acme", "Authorizing Name:")
        reply(s, "@", "Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")
        no_tables(store)


def test_company_check_with_bank_details():
    with check_store(Store(), bank="Y") as store, start(store) as s:
        fill_cart(s)
        company_check(s)
        at(s, 2, 3, "Acme Widgets Inc")
        at(s, 3, 3, "Wile E Coyote")
        at(s, 5, 3, "Phoenix, AZ, 85001")
        at(s, 6, 3, "(602) 555-0199")
        at(s, 2, 36, "AZ1234567")
        check(s.screen.find("Company and authorizing name") is not None, "the company review menu SCR\\CMNU1")
        bank_details(s)
        for row, col, text in ((5, 15, "First Federal"), (6, 20, "100 Bank Plaza"), (7, 10, "Tempe"),
                               (8, 11, "Az"), (9, 9, "85281"), (10, 25, "() "), (11, 28, "16-21"),
                               (12, 40, "/1220")):
            at(s, row, col, text)
        for row, label in ((5, "1) Bank Name:"), (10, "6) Bank Business Phone:"),
                           (12, "8) Fractional Second Part (ex. /1220):")):
            at(s, row, 1, label)
        # A refused bank number leaves the old one; a good one is laid out.
        reply(s, "6", "Enter phone number")
        reply(s, "911 555 1212", "That telephone number cannot be right")
        reply(s, "", REVIEW)
        at(s, 10, 25, "() ")
        reply(s, "6", "Enter phone number")
        reply(s, "(480) 555-0142", REVIEW)
        at(s, 10, 25, "(480) 555-0142")
        # "@" while a bank item is changed ends only that item.
        reply(s, "1", "Enter name of bank?")
        reply(s, "@", REVIEW)
        at(s, 5, 15, "First Federal")
        s.send("\r")
        finish_order(s)
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_personal_with_bank_details_asks_no_account_type():
    """With bank details on, a personal check is a checking account without
    asking; an "@" from the check review abandons once the bank's first pass
    is over."""
    with check_store(Store(), bank="Y") as store, start(store) as s:
        fill_cart(s)
        personal_check(s, bank=True)
        check(s.screen.raw.find(b"avings") < 0, "checking or savings is not asked")
        reply(s, "2", "Street Address?")
        reply(s, "@", REVIEW)
        s.send("\r")
        bank_details(s, then="Enter Selection - ")
        check(s.screen.find("Enter Shipping desired:") is None, "the order was abandoned")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")
        no_tables(store)


if __name__ == "__main__":
    run_tests(test_personal_check_picture, test_refusals_and_long_answers, test_abort_and_no_check,
              test_company_check_with_bank_details, test_personal_with_bank_details_asks_no_account_type)
