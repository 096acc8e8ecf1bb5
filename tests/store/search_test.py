"""Both catalog searches as a caller: the stock number found at record 5, the
text search with its progress marks, highlights and page prompt, Ctrl-K, and
the longer inactivity limits while a search runs."""

import re

from qmart_harness import Session, check, run_tests
from store_fixture import Item, answer, big_store, enter, make_store, plain_record, settle, wait_raw_now

ITEM_PROMPT = "D) Download Picture  Num) Select by Number  S)tock No.   ?"


def ten_item_store():
    items = [Item("TOOLS", f"SN-{n:04d}", f"TOOL NUMBER {n}", 10.0) for n in range(1, 11)]
    return make_store(items)


def disk_store():
    """20 hits for "dis" among 30 records, in both cases, in either field."""
    items = []
    for n in range(1, 31):
        if n % 3 == 0:
            items.append(Item("MISC", f"M-{n}", f"CABLE {n}", 3.0))
        elif n % 2:
            items.append(Item("DISKS", f"D-{n}", f"Floppy Disk {n}", 2.0))
        else:
            items.append(Item("MEDIA", f"K-{n}", f"HARD DISK {n}", 99.0))
    return make_store(items)


def percent_marks(raw):
    return [int(m) for m in re.findall(rb"\x1b\[23;19H(?:\x1b\[[0-9;]*m)*(\d+)%", bytes(raw))]


def test_stock_number_found_at_record_5():
    with ten_item_store() as store, enter(store) as s:
        answer(s, "1", "M)ain Menu:")
        answer(s, "1", ITEM_PROMPT)
        answer(s, "S", "Enter the Stock Number to search for?")
        check(s.screen.find("Enter the Stock Number to search for?") == (23, 1), "question on row 23")
        start = len(s.screen.raw)
        answer(s, "sn-0005", "Enter Quantity Desired:")
        check(s.screen.row(22).startswith(" 5      TOOLS"), f"the hit on row 22: {s.screen.row(22)!r}")
        check("TOOL NUMBER 5" in s.screen.row(22) and s.screen.row(22).rstrip().endswith("12.50"), "description and price")
        check(s.screen.find("Item number 5 marked, Enter Quantity Desired:") == (23, 1),
              "asks for the quantity as if 5 had been typed")
        marks = percent_marks(s.screen.raw[start:])
        check(marks == [0, 10, 20, 30, 40, 50], f"progress up to record 5 only: {marks}")
        answer(s, "1", "<Return> when completed:")
        answer(s, "", ITEM_PROMPT)
        # Not found: the message with a bell, then the prompt again.
        answer(s, "S", "to search for?")
        answer(s, "NOPE", ITEM_PROMPT)
        check(b"Stock Number not found in database!\x07" in s.screen.raw, "not found, with a bell")
        # An empty answer ends the search at once.
        answer(s, "S", "to search for?")
        answer(s, "", ITEM_PROMPT)
        answer(s, "F", "M)ain Menu:")
        s.send("M\r")
        s.wait_for("Enter Selection - ")
        answer(s, "3", "Press (Enter)")
        check(s.screen.row(6)[1:9] == "5       ", "item 5 went into the cart")
        s.send("\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_text_search_pages_and_progress():
    with disk_store() as store, enter(store) as s:
        answer(s, "1", "M)ain Menu:")
        answer(s, "S", "Enter the String to search for?")
        start = len(s.screen.raw)
        answer(s, "dis", "A)bort")
        check(s.screen.find("Enter RETURN to continue search, A)bort") == (23, 1), "page prompt on row 23")
        hits = [s.screen.row(r)[1:8].strip() for r in range(6, 21)]
        expect = [str(n) for n in range(1, 31) if n % 3][:15]
        check(hits == expect, f"15 hits on rows 6-20: {hits}")
        row6 = s.screen.row(6)
        # Record 1: Floppy Disk 1 from DISKS: the manufacturer and the
        # description show the search text highlighted, as read (upper case).
        col = row6.find("DISKS")
        check(col == 8, f"manufacturer at column 9: {row6!r}")
        check(s.screen.cell(6, 9).bg == "white" and s.screen.cell(6, 9).fg == "black", "highlight in the manufacturer")
        check(s.screen.cell(6, 12).fg == "brown", "the rest of the manufacturer in yellow")
        dcol = row6.find("Floppy DISk 1".upper()[:0] + "Floppy ") + len("Floppy ") + 1
        check(row6[dcol - 1:dcol + 2] == "DIS" and s.screen.cell(6, dcol).bg == "white",
              f"the description highlight shows the text as read: {row6!r}")
        check(s.screen.find("Database Searched") == (23, 1) or b"Database Searched" in s.screen.raw[start:],
              "status row")
        s.send("\r")
        s.wait_for(ITEM_PROMPT)
        settle(s)
        hits = [s.screen.row(r)[1:8].strip() for r in range(6, 11)]
        check(hits == [str(n) for n in range(1, 31) if n % 3][15:], f"the 16th hit opens the next page: {hits}")
        marks = percent_marks(s.screen.raw[start:])
        check(marks == [0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100], f"progress marks 0% to 100%: {marks}")
        answer(s, "F", "M)ain Menu:")
        # A at the page prompt ends the search at the item prompt.
        answer(s, "S", "to search for?")
        answer(s, "DIS", "A)bort")
        answer(s, "A", ITEM_PROMPT)
        settle(s)
        check(s.screen.find("100%") is None, "A stops the scan")
        answer(s, "F", "M)ain Menu:")
        s.send("M\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def ctrl_k_during_scan(s, question, text):
    """Starts a search and types Ctrl-K as soon as the scan shows 0%.  True
    when the scan stopped early (the item prompt came without 100%).  A
    loaded machine can let a 32,767-record scan end before the key arrives,
    so callers try a few times."""
    answer(s, "S", question)
    start = len(s.screen.raw)
    s.send(text + "\r")
    s.child.delaybeforesend = None  # pexpect waits 50 ms before a send otherwise
    check(wait_raw_now(s, b"0%", start=start), "the scan starts")
    s.send("\x0b")
    s.child.delaybeforesend = 0.05
    s.wait_for(ITEM_PROMPT, 30)
    settle(s)
    return 100 not in percent_marks(s.screen.raw[start:]), s.screen.raw[start:]


def test_ctrl_k_ends_a_search():
    with big_store(32767, plain_record) as store, enter(store) as s:
        answer(s, "1", "M)ain Menu:")
        stopped = False
        for _ in range(5):
            stopped, _ = ctrl_k_during_scan(s, "String to search for?", "NEEDLE")
            check(s.screen.find("A)bort") is None, "no page prompt")
            if stopped:
                break
            answer(s, "F", "M)ain Menu:")
        check(stopped, "Ctrl-K stopped the text search")
        # Ctrl-K in the stock search too (S at the item prompt the search left).
        for _ in range(5):
            stopped, raw = ctrl_k_during_scan(s, "Stock Number to search for?", "NO SUCH")
            if stopped:
                check(b"not found" not in raw, "the stock scan ended early, not at the end")
                break
        check(stopped, "Ctrl-K stopped the stock search")
        answer(s, "F", "M)ain Menu:")
        s.send("M\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_longer_inactivity_limits_while_searching():
    # The clock runs 60 times faster: a door minute is about one second.
    with ten_item_store() as store:
        with Session(store, ["DOOR.SYS", "PORT:STD:0"], faketime="+0 x60") as s:
            s.pass_title()
            answer(s, "1", "M)ain Menu:")
            answer(s, "S", "to search for?")
            s.pump(5.5)  # more than 3 door minutes idle at the search question
            check(s.child.isalive(), "the search question waits up to 10 minutes")
            answer(s, "", "M)ain Menu:")  # the search ends: back to 1 and 3
            end = s.wait_exit(timeout=20)
            check(end == 0, "idle at the category prompt ends the call after 3 minutes")
            check(b"Keyboard Timeout!" in s.screen.raw, "ended by the keyboard time-out")


if __name__ == "__main__":
    run_tests(test_stock_number_found_at_record_5, test_text_search_pages_and_progress, test_ctrl_k_ends_a_search,
              test_longer_inactivity_limits_while_searching)
