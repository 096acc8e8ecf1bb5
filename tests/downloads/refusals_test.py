"""What the downloads refuse or survive: transfer programs that fail, are
missing or cannot run (the caller sees "Transfer aborted" and the choice
again), choices that are no protocol, the stacked word after a download, and
the picture prompt's numbers and picture names that name nothing to send."""

import os

from qmart_harness import run_tests
from download_fixture import (ITEM_PROMPT, PICTURE_QUESTION, SELECTION, Item, answer, at, check, download_store,
                              enter, settle, wait_at, wait_gone, write_program)

ITEMS = [Item("PARTS", f"P-{n}", f"ITEM {n}", 10.0) for n in range(1, 8)]

RECORDS_ARGS = "#!/bin/sh\nprintf '%s\\n' \"$@\" > ARGS\nexit 1\n"
MARKS_RUN = "#!/bin/sh\ntouch RAN\nexit 0\n"


def redrawn(s, title, send):
    """Sends an answer and waits for the dialogue to be drawn again."""
    before = s.screen.raw.count(title.encode())
    s.send(send + "\r")
    for _ in range(200):
        if s.screen.raw.count(title.encode()) > before and s.screen.find(SELECTION):
            return
        s.pump(0.05)
    check(False, f"{send!r}: the dialogue was not drawn again:\n{s.screen.text()}")


def test_failing_programs_and_the_stacked_word():
    with download_store(ITEMS, batch_files=False) as store:
        write_program(store, "qsz.bat", RECORDS_ARGS)          # found whatever its case; fails
        write_program(store, "QXZ.BAT", MARKS_RUN, mode=0o644)  # cannot run; QYZ.BAT is missing
        with enter(store, "std") as s:
            s.send("5 3\r")  # the 3 stacked after the download is lost
            s.wait_for(SELECTION)
            settle(s)
            check(at(s, 3, 28, "  Download the Quote"), f"the quote's dialogue: {s.screen.row(3)!r}")
            for choice, what in (("1", "exits 1"), ("2", "missing"), ("3", "not executable")):
                s.send(choice + "\r")
                wait_at(s, 18, 31, "Transfer aborted")
                check(s.screen.find("Sending QTE_1.TXT now...") is not None, f"{what}: the file named")
                wait_gone(s, "Transfer aborted")
                s.wait_for(SELECTION)
                settle(s)
                check(at(s, 3, 28, "  Download the Quote"), f"{what}: the dialogue again")
            for other in ("4", "0", "X", "", "Q"):
                redrawn(s, "Download the Quote", other)
            check(s.screen.raw.count(b"Sending ") == 3, "no protocol but 1-3 runs anything")
            s.send("F\r")
            s.wait_for("MAIN MENU")
            s.wait_for("Enter Selection - ")
            settle(s, 0.5)
            check(s.screen.find("YOUR CART") is None, "the word stacked after the download is lost")
            real = os.path.realpath(store.dir)
            args = store.read("ARGS").decode().split("\n")[:-1]
            check(args == ["0,", "0", real + "/INV/QTE_1.TXT"],
                  f"the program gets base, IRQ and the file's real path: {args}")
            check(not os.path.exists(store.path("RAN")), "a program without its execute bit is not run")
            s.send("8\r")
            check(s.wait_exit() == 0, "leaves")


GIFNAMES = {1: "", 2: "MISSING.GIF", 3: "..\\QMART.CNF", 4: "/etc/passwd", 5: "../DOOR.SYS", 6: "SUB\\A.GIF",
            7: "b.gif"}
NOT_THERE = "This file was not found on disk! "
CASES = [
    ("1", "This item has NO associated picture file! "),
    ("2", NOT_THERE),
    ("3", NOT_THERE),  # these three exist, outside PIC/
    ("4", NOT_THERE),
    ("5", NOT_THERE),
    ("-3", "Item number does not exist! "),
    ("8", "Item number does not exist! "),
    ("99999999999999999999", "Item number does not exist! "),
    ("0", None),
    ("ABC", None),
    ("", None),
    ("6", "dialogue"),  # below PIC/, found without regard to case
    ("7", "dialogue"),
]


def test_picture_prompt():
    changes = {n: {"QUANTITY": "5", "GIFNAME": name} for n, name in GIFNAMES.items()}
    pictures = {"SUB/A.GIF": b"GIF89a-a", "B.GIF": b"GIF89a-b"}
    with download_store(ITEMS, changes, pictures=pictures, batch_files=False) as store:
        for name in ("QSZ.BAT", "QYZ.BAT", "QXZ.BAT"):
            write_program(store, name, MARKS_RUN)
        with enter(store, "std") as s:
            answer(s, "1", "M)ain Menu:")
            answer(s, "1", ITEM_PROMPT)
            for typed, expected in CASES:
                settle(s)
                answer(s, "D", PICTURE_QUESTION)
                prompts = s.screen.raw.count(b")tock No.")
                bells = s.screen.raw.count(b"\a\a")
                s.send(typed + "\r")
                if expected == "dialogue":
                    s.wait_for(SELECTION)
                    settle(s)
                    check(at(s, 3, 28, " Download the Picture"), f"{typed}: the picture's dialogue")
                    s.send("F\r")
                    s.wait_for("ITEM LIST")
                elif expected:
                    s.wait_for(expected)
                    check(s.screen.row(23).startswith(expected), f"{typed}: {expected!r} on row 23")
                    if expected != "Item number does not exist! ":
                        s.pump(0.2)
                        check(s.screen.raw.count(b"\a\a") > bells, f"{typed}: two bells")
                for _ in range(100):
                    if s.screen.raw.count(b")tock No.") > prompts:
                        break
                    s.pump(0.05)
                s.wait_for(ITEM_PROMPT)
                check(s.screen.raw.count(b")tock No.") > prompts, f"{typed}: back at the item prompt")
            check(s.screen.raw.count(b"Download the Picture") == 2, "only the two pictures inside PIC/ were offered")
            check(not os.path.exists(store.path("RAN")), "nothing was sent")
            answer(s, "F", "M)ain Menu:")
            answer(s, "M", "Enter Selection - ")
            s.send("8\r")
            check(s.wait_exit() == 0, "leaves")


def test_a_long_transfer_is_no_idle_time():
    """The watches rest while a program has the line: five minutes of
    transfer (the clock sped up sixty times) are neither inactivity, which
    ends a call after three minutes, nor a carrier lost."""
    with download_store(ITEMS, batch_files=False) as store:
        write_program(store, "QSZ.BAT", "#!/bin/sh\nsleep 300\n")
        with enter(store, "std", faketime="+0 x60") as s:
            answer(s, "5", SELECTION)
            s.send("1\r")
            # The door's pauses last a sixtieth here: the texts go by too fast to be looked at.
            s.wait_raw(b"\x1b[18;31HTransfer complete", timeout=30)
            s.wait_for("Enter Selection - ")
            s.send("8\r")
            check(s.wait_exit() == 0, "leaves")
            check(s.screen.raw.find(b"Keyboard Timeout") < 0, "the call went on after the transfer")


run_tests(test_failing_programs_and_the_stacked_word, test_picture_prompt, test_a_long_transfer_is_no_idle_time)
