"""A caller who hangs up while a transfer program has the line: the program
is ended (with the hang-up, and killed when it ignores that), the call ends
as for a lost carrier with PCBOARD.SYS written back, and no process of the
transfer is left behind.  A program that leaves something running after it
ends has that ended too."""

import os
import tempfile
import time

from qmart_harness import run_tests
from download_fixture import (ITEM_PROMPT, PICTURE_QUESTION, SELECTION, Item, answer, check, download_store, enter,
                              no_process_left, start_receiver, wait_at, write_program)

ITEMS = [Item("PARTS", "P-1", "WIDGET", 10.0)]
BIG = os.urandom(32 << 20)  # far more than a pseudo-terminal moves before the caller hangs up


def to_picture_dialogue(s):
    answer(s, "1", "M)ain Menu:")
    answer(s, "1", ITEM_PROMPT)
    answer(s, "D", PICTURE_QUESTION)
    answer(s, "1", SELECTION)


def pcboard_store(pictures, batch_files=True):
    store = download_store(ITEMS, {1: {"QUANTITY": "5", "GIFNAME": "BIG.GIF"}}, pictures=pictures,
                           batch_files=batch_files)
    store.copy_fixture("pcb_current", "PCBOARD.SYS")
    os.utime(store.path("PCBOARD.SYS"), (1_000_000_000, 1_000_000_000))
    return store


def written_back(store):
    return os.stat(store.path("PCBOARD.SYS")).st_mtime > 1_000_000_000 + 1


def test_hang_up_in_the_middle_of_zmodem():
    for line in ("std", "tty"):
        with pcboard_store({"BIG.GIF": BIG}) as store, enter(store, line, drop="PCBOARD.SYS") as s:
            to_picture_dialogue(s)
            into = tempfile.mkdtemp(prefix="qmart-received-")
            receiver = start_receiver(s, "1", into)
            end = time.monotonic() + 30
            while not any(os.path.getsize(os.path.join(into, n)) > 0 for n in os.listdir(into)
                          if not n.startswith(".")):
                check(time.monotonic() < end, f"{line}: rz never began to receive")
                receiver.relay(0.001)
            receiver.kill()
            received = sum(os.path.getsize(os.path.join(into, n)) for n in os.listdir(into) if not n.startswith("."))
            check(0 < received < len(BIG), f"{line}: the caller hangs up in the middle ({received} bytes)")
            started = time.monotonic()
            s.hang_up()
            check(s.wait_exit(20) == 0, f"{line}: the door ends with status 0")
            check(time.monotonic() - started < 4, f"{line}: the call ends at once, not after a time-out")
            if line == "tty":
                s.wait_for("CARRIER LOST!!", term=s.local)
            left = no_process_left(store)
            check(not left, f"{line}: nothing of the transfer is left running: {left}")
            check(written_back(store), f"{line}: PCBOARD.SYS is written back")


def test_programs_that_do_not_end_by_themselves():
    with pcboard_store({"BIG.GIF": b"GIF89a"}, batch_files=False) as store:
        write_program(store, "QXZ.BAT", "#!/bin/sh\nsleep 300 &\nexit 0\n")
        write_program(store, "QSZ.BAT", "#!/bin/sh\ntrap '' HUP TERM\ntouch STARTED\nsleep 300\n")
        with enter(store, "tty", drop="PCBOARD.SYS") as s:
            to_picture_dialogue(s)
            s.send("3\r")
            wait_at(s, 18, 31, "Transfer complete")
            check(not no_process_left(store, exclude=s.child.pid), "what the program left running was ended")
            s.wait_for(ITEM_PROMPT)
            answer(s, "D", PICTURE_QUESTION)
            answer(s, "1", SELECTION)
            s.send("1\r")
            for _ in range(200):
                if os.path.exists(store.path("STARTED")):
                    break
                s.pump(0.05)
            check(os.path.exists(store.path("STARTED")), "the stubborn program runs")
            started = time.monotonic()
            s.hang_up()
            check(s.wait_exit(20) == 0, "the door ends with status 0")
            took = time.monotonic() - started
            check(4 < took < 10, f"a program that ignores the hang-up is killed a few seconds later ({took:.1f} s)")
            s.wait_for("CARRIER LOST!!", term=s.local)
        check(not no_process_left(store), "nothing is left running")
        check(written_back(store), "PCBOARD.SYS is written back")


run_tests(test_hang_up_in_the_middle_of_zmodem, test_programs_that_do_not_end_by_themselves)
