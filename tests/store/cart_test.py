"""The cart as a caller uses it: 25 marked items and a refused 26th, the
view's pause after the fifteenth slot, the editor's removals, quantities and
paging with items in slots 0 and 20, and the stacked menu line 7;3."""

from qmart_harness import check, run_tests
from store_fixture import Item, answer, enter, make_store, settle

ITEM_PROMPT = "D) Download Picture  Num) Select by Number  S)tock No.   ?"
KEEP = "Keep It? (Y/n)"


def cart_store():
    items = [Item("GADGETS", f"G-{n:02d}", f"GADGET {n:02d}", 8.0) for n in range(1, 31)]
    store = make_store(items, {21: {"QUANTITY": "1"}})
    store.write("qmart.ins", "HOW TO SHOP HERE\nPick a category, mark items, order.\n")
    return store


def mark(s, number, quantity="1", note=""):
    answer(s, str(number), "Enter Quantity Desired:")
    answer(s, quantity, "<Return> when completed:")
    answer(s, note, ITEM_PROMPT)


def answer_counted(s, text, prompt):
    """Types a line and waits until `prompt` has been sent once more."""
    before = s.screen.raw.count(prompt)
    s.send(text + "\r")
    for _ in range(200):
        if s.screen.raw.count(prompt) > before:
            return
        s.pump(0.05)
    check(False, f"{prompt!r} did not come again after {text!r}")


def cart_rows(s, first=6, last=20):
    """Item numbers at the start of rows first..last."""
    out = []
    for row in range(first, last + 1):
        word = s.screen.row(row)[1:9].strip()
        if word.isdigit():
            out.append(int(word))
    return out


def test_cart_slots_view_and_editor():
    with cart_store() as store, enter(store) as s:
        answer(s, "1", "M)ain Menu:")
        answer(s, "1", ITEM_PROMPT)
        for n in range(1, 26):
            mark(s, n, note=f"NOTE {n}")
        # The 26th marking is refused before anything is asked.
        answer(s, "26", "Press (Enter)")
        check(s.screen.find("Your cart is full") is not None, "a full cart is refused")
        check(s.screen.find("Enter Quantity Desired") is None, "no quantity asked")
        answer(s, "", ITEM_PROMPT)
        answer(s, "F", "M)ain Menu:")
        answer(s, "M", "Enter Selection - ")
        menus = s.screen.raw.count(b"MAIN MENU")

        # 7;3: the instructions, then the cart view without the menu between.
        answer(s, "7;3", "Press (Enter)")
        check(s.screen.find("HOW TO SHOP HERE") is not None, "instructions first")
        s.send("\r")
        s.wait_for("YOUR CART")
        s.wait_for("Press (Enter)")
        check(s.screen.raw.count(b"MAIN MENU") == menus, "no menu drawn between 7 and 3")
        check(cart_rows(s) == list(range(1, 16)), f"slots 0-14 on the first page: {cart_rows(s)}")
        check(s.screen.find("Press (Enter)")[0] == 23, "pause on row 23 after the fifteenth slot")
        answer(s, "", "-------")
        settle(s)
        check(cart_rows(s) == list(range(16, 26)), f"slots 15-24 on the second page: {cart_rows(s)}")
        check(s.screen.find("250.00") is not None, "grand total of 25 items at 10.00")
        answer(s, "", "Enter Selection - ")

        # The editor: keep slot 0, remove slots 1-19 and 21-24, keep slot 20.
        answer(s, "2", KEEP)
        check(s.screen.row(21).startswith(" 1       GADGETS         GADGET 01"), f"slot 0 offered on row 21: {s.screen.row(21)!r}")
        answer(s, "", "for (1)")  # Return keeps it
        answer(s, "", KEEP)  # Return keeps the quantity
        check(s.screen.row(6).startswith(" 1       GADGET 01") and s.screen.row(6).rstrip().endswith("1         10.00"),
              f"the kept item's list line on row 6: {s.screen.row(6)!r}")
        for n in range(2, 21):
            answer_counted(s, "N", b"Keep It? (Y/n) ")
        answer(s, "", "for (1)")
        answer(s, "3", KEEP)  # slot 20 (item 21, one in stock) takes 3 without a stock check
        check(s.screen.row(7).startswith(" 21      GADGET 21") and s.screen.row(7).rstrip().endswith("3         30.00"),
              f"slot 20's line: {s.screen.row(7)!r}")
        for n in range(22, 25):
            answer_counted(s, "no", b"Keep It? (Y/n) ")
        answer(s, "no", "Press (Enter)")
        check(s.screen.find("40.00") is not None, "grand total 40.00")
        answer(s, "", "Enter Selection - ")

        # The view: slots 0 and 20, with the pause after the fifteenth position.
        answer(s, "3", "Press (Enter)")
        settle(s)
        check(cart_rows(s) == [1], f"slot 0 alone on the first page: {cart_rows(s)}")
        answer(s, "", "-------")
        settle(s)
        check(cart_rows(s) == [21], f"slot 20 on the second page: {cart_rows(s)}")
        answer(s, "", "Enter Selection - ")

        # The editor again: slot 20 starts a new page headed by slot 0's line.
        answer(s, "2", KEEP)
        answer(s, "Y", "for (1)")
        answer(s, "", KEEP)
        settle(s)
        check(s.screen.row(21).startswith(" 21      GADGETS"), "slot 20 offered")
        check(s.screen.row(6).startswith(" 1       GADGET 01"), f"the new page starts with slot 0's line: {s.screen.row(6)!r}")
        check(s.screen.row(7)[70:77] == "-------" and s.screen.row(8).rstrip().endswith("10.00"),
              "dashes and the total below it")
        answer(s, "", "for (3)")
        answer(s, "", "Press (Enter)")
        check(s.screen.row(7).startswith(" 21      GADGET 21"), f"slot 20's line on row 7: {s.screen.row(7)!r}")
        answer(s, "", "Enter Selection - ")

        # A removed slot is not used again: the cart stays full.
        answer(s, "1", "M)ain Menu:")
        answer(s, "1", ITEM_PROMPT)
        answer(s, "5", "Press (Enter)")
        check(s.screen.find("Your cart is full") is not None, "removed slots are not reused")
        answer(s, "", ITEM_PROMPT)
        answer(s, "F", "M)ain Menu:")
        answer(s, "M", "Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_empty_cart_and_bad_quantities():
    with cart_store() as store, enter(store) as s:
        answer(s, "3", "Press (Enter)")
        check(s.screen.row(6)[70:77] == "-------" and s.screen.row(7).rstrip().endswith("0.00"),
              "an empty cart shows a total of 0.00")
        answer(s, "", "Enter Selection - ")
        answer(s, "1", "M)ain Menu:")
        answer(s, "1", ITEM_PROMPT)
        # Quantities that are no number, negative or huge.
        for bad in ("ABC", "-4"):
            answer(s, "2", "Enter Quantity Desired:")
            answer(s, bad, ITEM_PROMPT)
        answer(s, "2", "Enter Quantity Desired:")
        answer(s, "99999999999", "Press (Enter)")
        check(s.screen.find("at most 32767") is not None, "a quantity a slot cannot hold is refused")
        answer(s, "", "(0 to abort)")
        answer(s, "32767", "completed:")
        answer(s, "", ITEM_PROMPT)
        mark(s, 3, "1")  # the same item twice fills two slots
        mark(s, 3, "2")
        answer(s, "F", "M)ain Menu:")
        answer(s, "M", "Enter Selection - ")
        answer(s, "V", "Press (Enter)")
        check(cart_rows(s) == [2, 3, 3] and "32767" in s.screen.row(6), f"three slots: {cart_rows(s)}")
        check(s.screen.row(10).rstrip().endswith("327700.00"), f"both count in the total: {s.screen.row(10)!r}")
        answer(s, "", "Enter Selection - ")
        answer(s, "E", KEEP)
        answer(s, "", "for (32767)")
        answer(s, "-1", KEEP)  # 0 or less removes the item
        answer(s, "", "for (1)")
        answer(s, "", KEEP)
        answer(s, "y", "for (2)")
        answer(s, "", "Press (Enter)")
        answer(s, "", "Enter Selection - ")
        answer(s, "3", "Press (Enter)")
        check(cart_rows(s) == [3, 3], f"the removed slot is gone: {cart_rows(s)}")
        answer(s, "", "Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


if __name__ == "__main__":
    run_tests(test_cart_slots_view_and_editor, test_empty_cart_and_bad_quantities)
