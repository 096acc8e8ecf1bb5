"""Damaged store files: QMART.CNF missing, short, long or full of garbage, and
a catalog whose index points at records the table no longer has.  The store
keeps working and never reads outside what it has."""

import os
import random
import struct

from qmart_harness import Session, check, run_tests
from store_fixture import Item, answer, big_store, enter, make_store, plain_record, settle

ITEM_PROMPT = "D) Download Picture  Num) Select by Number  S)tock No.   ?"


def small_store():
    return make_store([Item("TOOLS", f"T-{n}", f"TOOL {n}", 4.0) for n in range(1, 11)])


def browse_once(s):
    answer(s, "1", "M)ain Menu:")
    answer(s, "1", ITEM_PROMPT)
    settle(s)
    listed = [s.screen.row(r)[1:8].strip() for r in range(5, 21) if s.screen.row(r)[1:8].strip().isdigit()]
    answer(s, "F", "M)ain Menu:")
    answer(s, "M", "Enter Selection - ")
    return listed


def test_configuration_files():
    rng = random.Random(1377)
    cases = {
        "missing": None,
        "short": b"\0\0Harbour",
        "long": bytes(rng.randrange(256) for _ in range(5000)),
        "garbage": bytes(rng.randrange(1, 256) for _ in range(1377)),
    }
    for what, data in cases.items():
        with small_store() as store:
            os.remove(store.path("QMART.CNF"))
            if data is not None:
                store.write("QMART.CNF", data)
            with Session(store, ["DOOR.SYS"], line="tty") as s:
                if what == "missing":
                    s.wait_for("Error: Could not find QMART.CNF file", term=s.local)  # seen, not flashed
                s.wait_for("Press (Enter) to continue", 15)
                check(b"QMART.CNF" not in s.screen.raw, "the message is for the sysop only")
                s.send("\r")
                s.wait_for("Enter Selection - ")
                check(browse_once(s) == [str(n) for n in range(1, 11)], f"{what}: the catalog lists as usual")
                s.send("8\r")
                check(s.wait_exit() == 0, f"{what}: leaves with status 0")


def test_index_beyond_the_table():
    with small_store() as store:
        # The table forgets its last four records; the index still has them.
        with open(store.path("QMART.DBF"), "r+b") as f:
            f.seek(4)
            f.write(struct.pack("<I", 6))
        with enter(store) as s:
            check(browse_once(s) == [str(n) for n in range(1, 7)], "only records 1-6 are listed")
            answer(s, "1", "M)ain Menu:")
            answer(s, "1", ITEM_PROMPT)
            s.send("8\r")
            s.wait_raw(b"Item number does not exist! ")
            answer(s, "V", "to view?")
            answer(s, "9", "Press (Enter)")
            check(s.screen.find("There is no item with that number.") is not None, "no description for 9")
            answer(s, "", ITEM_PROMPT)
            answer(s, "S", "to search for?")
            answer(s, "T-9", ITEM_PROMPT)
            check(b"Stock Number not found" in s.screen.raw, "the search stops at the table's end")
            answer(s, "F", "M)ain Menu:")
            answer(s, "S", "to search for?")
            answer(s, "TOOL", ITEM_PROMPT)
            settle(s)
            hits = [s.screen.row(r)[1:8].strip() for r in range(6, 21) if s.screen.row(r)[1:8].strip()]
            check(hits == [str(n) for n in range(1, 7)], f"the text search finds 1-6: {hits}")
            answer(s, "F", "M)ain Menu:")
            answer(s, "M", "Enter Selection - ")
            s.send("8\r")
            check(s.wait_exit() == 0, "leaves")


def test_items_beyond_16_bit_numbers():
    # 2qmart stops at 32,767 records; a table grown past that elsewhere still
    # lists, but its tail cannot go into the 16-bit cart slots.
    import dbf
    with big_store(32767, plain_record) as store:
        table = dbf.Table(store.path("QMART.DBF"))
        table.open(dbf.READ_WRITE)
        for _ in range(3):
            table.append({"category": "GROUP 00", "nomencla": "EXTRA", "quantity": "U", "cost": 5.0})
        table.close()
        with enter(store) as s:
            answer(s, "1", "M)ain Menu:")
            answer(s, "1", ITEM_PROMPT)
            answer(s, "32769", "Press (Enter)")
            check(s.screen.find("Items numbered above 32767 cannot be ordered here.") == (22, 1), "refused")
            answer(s, "", ITEM_PROMPT)
            answer(s, "32767", "Enter Quantity Desired:")
            answer(s, "1", "<Return> when completed:")
            answer(s, "", ITEM_PROMPT)
            answer(s, "F", "M)ain Menu:")
            answer(s, "M", "Enter Selection - ")
            answer(s, "3", "Press (Enter)")
            check(s.screen.row(6).startswith(" 32767   PART NUMBER 32766"), f"item 32767 is in the cart: {s.screen.row(6)!r}")
            check(s.screen.row(7)[70:77] == "-------", "and nothing else")
            answer(s, "", "Enter Selection - ")
            s.send("8\r")
            check(s.wait_exit() == 0, "leaves")


def test_missing_catalog():
    with small_store() as store:
        for name in ("QMART.DBF", "QMART.NDX", "QMART.DBT"):
            os.remove(store.path(name))
        with enter(store) as s:
            answer(s, "1", "M)ain Menu:")
            answer(s, "1", "Press (Enter)")
            check(s.screen.find("The catalog cannot be opened just now.") is not None, "told, not crashed")
            answer(s, "", "M)ain Menu:")
            answer(s, "M", "Enter Selection - ")
            answer(s, "3", "Press (Enter)")
            answer(s, "", "Enter Selection - ")
            s.send("8\r")
            check(s.wait_exit() == 0, "leaves")


if __name__ == "__main__":
    run_tests(test_configuration_files, test_index_beyond_the_table, test_items_beyond_16_bit_numbers,
              test_missing_catalog)
