"""The category screen as a caller sees it, in stores whose catalog 2qmart
built: one-page layouts and their columns, the paged screen and its prompt,
and what the category prompt accepts."""

from qmart_harness import check, run_tests
from store_fixture import answer, categories, enter, make_store, settle

PROMPT = "<Return> to continue, S)earch, or enter Number, M)ain Menu:"
PAGED = "<Return> to continue, S)earch, B)eginning, or enter Number, M)ain Menu:"


def entry_at(s, k):
    """(row, column) of category k's entry, or None."""
    return s.screen.find(f"{k}{'   ' if k < 10 else '  '}CAT {k:03d}")


def test_one_page_columns():
    # (categories, {category: expected (row, column)})
    cases = [
        (15, {1: (5, 30), 15: (19, 30)}),
        (16, {1: (5, 20), 15: (19, 20), 16: (5, 45)}),
        (32, {1: (5, 5), 16: (5, 30), 30: (19, 30), 31: (5, 55), 32: (6, 55)}),
        (45, {1: (5, 5), 45: (19, 55)}),
    ]
    for n, where in cases:
        with make_store(categories(n)) as store, enter(store) as s:
            answer(s, "1", "M)ain Menu:")
            settle(s)
            for k, place in where.items():
                check(entry_at(s, k) == place, f"{n} categories: category {k} at {place}, found {entry_at(s, k)}")
            check(s.screen.find(PROMPT) == (23, 1), f"{n} categories: the loop's prompt on row 23 without B)eginning")
            check(s.screen.raw.count(b"B)eginning") == 0, f"{n} categories: no page prompt")
            answer(s, "", "Enter Selection - ")  # an empty line is M
            s.send("8\r")
            check(s.wait_exit() == 0, "leaves")


def test_paged_46():
    with make_store(categories(46)) as store, enter(store) as s:
        answer(s, "1", "M)ain Menu:")
        settle(s)
        for k, place in {1: (6, 3), 15: (20, 3), 16: (6, 30), 31: (6, 57), 45: (20, 57)}.items():
            check(entry_at(s, k) == place, f"category {k} at {place}, found {entry_at(s, k)}")
        check(entry_at(s, 46) is None, "46 waits for the second page")
        check(s.screen.find(PAGED) == (23, 1), "page prompt with B)eginning")
        s.send("\r")
        s.wait_for("46  CAT 046")
        settle(s)
        check(entry_at(s, 46) == (6, 3), "the second page starts at row 6, column 3")
        check(entry_at(s, 1) is None, "the first page is gone")
        check(s.screen.find(PAGED) == (23, 1), "the loop prompts once the categories ran out")
        s.send("M\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_hundred_continue_after_listing():
    with make_store(categories(100)) as store, enter(store) as s:
        answer(s, "1", "M)ain Menu:")
        answer(s, "50", "Finished")
        settle(s)
        check(s.screen.find("ITEM 1 OF CAT 050") is not None, "category 50 listed")
        answer(s, "F", "M)ain Menu:")
        settle(s)
        check(entry_at(s, 50) == (6, 3) and entry_at(s, 94) == (20, 57) and entry_at(s, 95) is None,
              "after category 50 the screen shows 50 to 94")
        # Return: 95-100, then the loop's own prompt.
        s.send("\r")
        s.wait_for("100  CAT 100")
        settle(s)
        check(entry_at(s, 95) == (6, 3), "95 to 100 on the next page")
        # A number above N is refused at the loop's prompt.
        before = s.screen.raw.count(b")ain Menu: ")
        s.send("101\r")
        settle(s)
        check(s.screen.raw.count(b")ain Menu: ") == before + 1, "101 is refused and the prompt repeats")
        check(s.screen.find("ITEM 1 OF CAT") is None, "nothing listed for 101")
        # A word that is no command lists the category listed last, then the
        # screen starts again at category 1.
        answer(s, "WHAT", "Finished")
        settle(s)
        check(s.screen.find("ITEM 1 OF CAT 050") is not None, "a word lists category 50 again")
        answer(s, "F", "M)ain Menu:")
        settle(s)
        check(entry_at(s, 1) == (6, 3), "then the screen starts at category 1")
        # B at the page prompt starts again from 1 as well.
        answer(s, "", "46  CAT 046")
        settle(s)
        answer(s, "B", "1   CAT 001")
        settle(s)
        check(entry_at(s, 1) == (6, 3), "B goes back to the beginning")
        s.send("M\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_bad_category_answers():
    with make_store(categories(3)) as store, enter(store) as s:
        answer(s, "1", "M)ain Menu:")
        # Before any category was listed: 0, negative, huge and non-numbers
        # name nothing and only show the screen again.
        for bad in ("0", "-1", "-99999999999999999999", "99999999999999999999", "X"):
            before = s.screen.raw.count(b")ain Menu: ")
            s.send(bad + "\r")
            settle(s)
            check(s.screen.raw.count(b")ain Menu: ") == before + 1, f"{bad!r}: prompt again")
            check(s.screen.find("ITEM LIST") is None, f"{bad!r}: nothing listed")
        answer(s, "3", "Finished")
        answer(s, "F", "M)ain Menu:")
        answer(s, "-7", "Finished")  # now a word or 0 lists the last category again
        check(s.screen.find("ITEM 1 OF CAT 003") is not None, "-7 lists category 3 again")
        answer(s, "F", "M)ain Menu:")
        s.send("m\r")
        s.wait_for("Enter Selection - ")
        s.send("8\r")
        check(s.wait_exit() == 0, "leaves")


def test_category_file_oddities():
    # A final line end, CR LF endings, an over-long line and no file at all.
    with make_store(categories(2)) as store:
        store.write("QMART.CAT", b"CAT 001        \r\nCAT 002        \r\n")
        with enter(store) as s:
            answer(s, "1", "M)ain Menu:")
            settle(s)
            check(entry_at(s, 2) is not None and s.screen.find("3   ") is None,
                  "a final line end makes no extra category")
            s.send("3\r")
            settle(s)
            check(s.screen.find("ITEM LIST") is None, "3 is refused with two categories")
            s.send("M\r")
            s.wait_for("Enter Selection - ")
            s.send("8\r")
            s.wait_exit()
        store.write("QMART.CAT", b"CAT 001" + b"X" * 300 + b"\r\n" + b"CAT 002        ")
        with enter(store) as s:
            answer(s, "1", "M)ain Menu:")
            settle(s)
            line = s.screen.row(5)
            check("1   CAT 001XXXX" in line and len(line.rstrip()) <= 29 + 4 + 35,
                  f"an over-long line is cut to 35 characters: {line!r}")
            check(entry_at(s, 2) == (6, 30), "the next line is the second category")
            s.send("M\r")
            s.wait_for("Enter Selection - ")
            s.send("8\r")
            s.wait_exit()
        store.write("QMART.CAT", "".join(f"C{i}\n" for i in range(2000)))
        with enter(store) as s:
            answer(s, "1", "M)ain Menu:")
            answer(s, "1500", "Finished")  # the 1500th line is the last category
            answer(s, "F", "M)ain Menu:")
            settle(s)
            check(s.screen.find("1500  C1499") == (6, 3), "the screen goes on from category 1500, the last")
            before = s.screen.raw.count(b")ain Menu: ")
            s.send("1501\r")
            settle(s)
            check(s.screen.raw.count(b")ain Menu: ") == before + 1, "1501 is refused")
            s.send("M\r")
            s.wait_for("Enter Selection - ")
            s.send("8\r")
            s.wait_exit()
        import os
        os.remove(store.path("QMART.CAT"))
        with enter(store) as s:
            check(b"Can not open QMART.CAT file!!" in s.screen.raw, "a missing category file is reported")
            answer(s, "1", "M)ain Menu:")
            settle(s)
            check(s.screen.find("CATEGORIES") == (1, 1) and entry_at(s, 1) is None, "only SCR\\CATSCR shows")
            s.send("1\r")
            settle(s)
            check(s.screen.find("ITEM LIST") is None, "no category 1")
            s.send("M\r")
            s.wait_for("Enter Selection - ")
            s.send("8\r")
            status = s.wait_exit()
            check(status == 2, f"leaves, the status saying the store lacks its category list (got {status})")


if __name__ == "__main__":
    run_tests(test_one_page_columns, test_paged_46, test_hundred_continue_after_listing,
              test_bad_category_answers, test_category_file_oddities)
