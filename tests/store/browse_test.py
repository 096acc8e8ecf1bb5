"""Browsing a category as a caller: item lines, paging at the item prompt,
hidden items (no stock, withdrawn), marking with the stock check, bad item
numbers and the extended description."""

from qmart_harness import check, run_tests
from store_fixture import Item, answer, enter, make_store, settle

ITEM_PROMPT = "D) Download Picture  Num) Select by Number  S)tock No.   ?"
CAT15A, CAT15B = "FIFTEEN CHARS A", "FIFTEEN CHARS B"

MEMO_LINES = [f"Line {i:02d} of the description" for i in range(1, 13)]
MEMO_LINES[2] = "".join(str(i % 10) for i in range(100))  # a 100-character line


def browse_store():
    items = [Item("ALPHA", f"AL-{n:03d}", f"ALPHA ITEM {n:02d}", 10.0 + n) for n in range(1, 21)]
    items += [Item(CAT15A, "FA-1", "ONLY IN A", 5.0), Item(CAT15B, "FB-1", "ONLY IN B", 6.0)]
    items += [Item("*DELETED", "GONE-1", "WITHDRAWN PRODUCT", 1.0)]
    changes = {
        3: {"QUANTITY": "0"}, 4: {"QUANTITY": "  0"},   # no stock: hidden
        6: {"CATEGORY": "*DEL ALPHA"},                  # withdrawn, key left under ALPHA
        7: {"QUANTITY": "2", "GIFNAME": "ITEM7.GIF"},
        8: {"QUANTITY": "u"},
        9: {"DBTEXT": "\r\n".join(MEMO_LINES)},
    }
    return make_store(items, changes)


def listed_numbers(s):
    """Item numbers listed on rows 5-20."""
    out = []
    for row in range(5, 21):
        word = s.screen.row(row)[1:8].strip()
        if word.isdigit():
            out.append(int(word))
    return out


def to_list(s, category):
    answer(s, "1", "M)ain Menu:")
    answer(s, str(category), ITEM_PROMPT)
    settle(s)


def test_item_lines_and_paging():
    with browse_store() as store, enter(store) as s:
        to_list(s, 1)  # ALPHA
        first = [1, 2, 5] + list(range(7, 20))
        check(listed_numbers(s) == first, f"page 1 lists {first}, found {listed_numbers(s)}")
        row5 = s.screen.row(5)
        check(row5[1:9] == "1      A" and row5[8:23] == "ALPHA          ", f"number and manufacturer: {row5!r}")
        check(row5[27:29] == "  " and row5[29:48] == "ALPHA ITEM 01      " and row5.rstrip().endswith("13.75") and len(row5.rstrip()) == 79,
              f"description and the price ending in column 79: {row5!r}")
        check(s.screen.cell(5, 2).fg == "white" and s.screen.cell(5, 9).fg == "brown" and
              s.screen.cell(5, 75).fg == "green", "number white, manufacturer yellow, price light green")
        row7 = s.screen.row(8)  # items 1, 2, 5, 7 on rows 5 to 8
        check(row7[23:27] == " @  ", f"item 7 has the picture mark: {row7[20:30]!r}")
        row9 = s.screen.row(10)
        check(row9[1:3] == "9 " and row9[23:27] == "   \u221a", f"item 9 has the description mark: {row9[20:30]!r}")
        check(s.screen.row(5)[23:27] == "    ", "item 1 has neither mark")
        check(s.screen.find("D) Download Picture")[0] == 23 and s.screen.find("V) View Description")[0] == 22,
              "item prompt on rows 22 and 23")
        s.send("\r")  # Enter: view more items
        s.wait_for("ALPHA ITEM 20")
        settle(s)
        check(listed_numbers(s) == [20], f"the 17th item opens page 2 at row 5: {listed_numbers(s)}")
        answer(s, "F", "M)ain Menu:")
        # Categories that differ only in their 15th character list apart.
        answer(s, "2", ITEM_PROMPT)
        settle(s)
        check(listed_numbers(s) == [21], f"{CAT15A} lists only its own item: {listed_numbers(s)}")
        answer(s, "F", "M)ain Menu:")
        settle(s)
        check(s.screen.find("DEL") is None, "*DEL categories are not offered")
        s.send("M\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_marking_and_stock():
    with browse_store() as store, enter(store) as s:
        to_list(s, 1)
        answer(s, "7", "Enter Quantity Desired:")
        check(s.screen.find("Item number 7 marked, Enter Quantity Desired:") == (23, 1), "mark prompt on row 23")
        answer(s, "3", "Press (Enter)")
        check(s.screen.find("Sorry we only have 2 available") == (22, 1), "the stock refusal")
        answer(s, "", "Enter Quantity Desired (0 to abort):")
        answer(s, "0", ITEM_PROMPT)  # 0: unmarked; the list starts again
        settle(s)
        check(listed_numbers(s)[0] == 1, "the list starts again from its first item")
        # An unlimited item takes any quantity; the additional information is kept.
        answer(s, "8", "Enter Quantity Desired:")
        answer(s, "5000", "<Return> when completed:")
        check(s.screen.find("Enter additional information if Applicable (ie., size, color etc)") == (22, 1),
              "asks for additional information")
        answer(s, "navy blue " + "x" * 100, ITEM_PROMPT)
        # A listed item within stock, an unlisted one (no stock) and one of
        # another category.
        answer(s, "7", "Enter Quantity Desired:")
        answer(s, "2", "<Return> when completed:")
        answer(s, "", ITEM_PROMPT)
        answer(s, "3", "Enter Quantity Desired:")
        answer(s, "1", "Press (Enter)")
        check(s.screen.find("Sorry we only have 0 available") is not None, "an item without stock is refused")
        answer(s, "", "(0 to abort)")
        answer(s, "0", ITEM_PROMPT)
        answer(s, "22", "Enter Quantity Desired:")
        answer(s, "1", "<Return> when completed:")
        answer(s, "", ITEM_PROMPT)
        # Numbers that name no item.
        settle(s)
        s.send("99999\r")
        s.wait_raw(b"Item number does not exist! ")
        s.wait_for(ITEM_PROMPT)
        settle(s)
        check(listed_numbers(s)[0] == 1, "a number above the count keeps the page")
        answer(s, "F", "M)ain Menu:")
        s.send("M\r")
        s.wait_for("Enter Selection - ")
        answer(s, "3", "Press (Enter)")
        rows = [s.screen.row(r) for r in range(6, 9)]
        check(rows[0][1:9] == "8       " and rows[0][9:43].startswith("ALPHA ITEM 08") and
              rows[0].rstrip().endswith("5000      112500.00"), f"item 8 in any quantity: {rows[0]!r}")
        check(rows[1][1:9] == "7       " and rows[1].rstrip().endswith("2          42.50"), f"item 7: {rows[1]!r}")
        check(rows[2][1:9] == "22      ", f"the item of another category: {rows[2]!r}")
        check(s.screen.find("112550.00") is not None, "grand total")
        s.send("\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_description():
    with browse_store() as store, enter(store) as s:
        to_list(s, 1)
        answer(s, "V", "Enter the Number of the item to view?")
        answer(s, "9", "Press (Enter)")
        check(s.screen.find("Extended Description for item number 9") == (11, 1), "heading on row 11")
        check(s.screen.row(10).startswith("-" * 78), "a line of dashes on row 10")
        rows = [s.screen.row(r).rstrip() for r in range(12, 22)]
        digits = "".join(str(i % 10) for i in range(100))
        expect = [MEMO_LINES[0], MEMO_LINES[1], digits[:79], digits[79:]] + MEMO_LINES[3:9]
        check(rows == expect, f"ten rows: the 100-character line wraps at 79, line 12 is not shown: {rows}")
        check(s.screen.find("Line 10") is None, "lines past the tenth row are not shown")
        answer(s, "", ITEM_PROMPT)
        settle(s)
        check(listed_numbers(s) == [1, 2, 5] + list(range(7, 20)), "the list rows come back")
        # An item without a memo, and numbers that name no item.
        answer(s, "V", "to view?")
        answer(s, "1", "Press (Enter)")
        check(s.screen.row(12).rstrip() == "ALPHA ITEM 01," and
              s.screen.row(13).rstrip() == "Sorry no detailed information available", "the no-memo form")
        answer(s, "", ITEM_PROMPT)
        for bad in ("0", "-3", "4000000000", "ABC"):
            answer(s, "V", "to view?")
            answer(s, bad, "Press (Enter)")
            answer(s, "", ITEM_PROMPT)
        check(s.child.isalive(), "still running after numbers that name no item")
        s.send("F\r")
        s.wait_for("M)ain Menu:")
        s.send("M\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


if __name__ == "__main__":
    run_tests(test_item_lines_and_paging, test_marking_and_stock, test_description)
