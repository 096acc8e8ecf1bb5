"""Consoles coming and going: one killed in the middle of a call, two watching
one call at once, detaching, the list of the calls in progress, and the
socket gone when the call ends."""

import os
import signal
import time

from console_fixture import call_with_console, store_with
from qmart_harness import Console, Session, check, door_sys, run_tests, wait_for_socket


def window(term):
    return [term.row(r) for r in range(1, 24)]


def test_console_killed_mid_call():
    with store_with(node="3") as st, call_with_console(st, "3") as (s, c):
        os.kill(c.child.pid, signal.SIGKILL)
        c.wait_exit()
        # The caller goes on as if nothing happened.
        s.send("x\r")
        s.wait_for("Enter Selection - ")
        s.send("12345")
        s.wait_for("Enter Selection - 12345")
        # A new console shows the whole screen at once, as the caller has it.
        with Console(st, ["3"], session=s) as again:
            again.wait_for("Enter Selection - 12345")
            again.wait_for("ALT-H=Help", row=25)
            check(window(again.screen) == window(s.screen), "the session window as the caller sees it")
        s.send("\b\b\b\b\b8\r")
        check(s.wait_exit() == 0, "exit status 0")
    check(not os.path.exists(st.path("qmart-console-3.sock")), "the socket is removed at the end of the call")


def test_two_consoles_at_once():
    with store_with(node="4") as st, call_with_console(st, "4") as (s, first):
        with Console(st, ["4"], session=s) as second:
            second.wait_for("ALT-H=Help", row=25)
            first.send("Alt-H")  # a key from one acts for both
            first.wait_for("N=Next", row=24)
            second.wait_for("N=Next", row=24)
            second.send("Alt-H")
            first.wait_for("DTE Baud", row=24)
            second.wait_for("DTE Baud", row=24)
            s.send("7")
            first.wait_for("Enter Selection - 7")
            second.wait_for("Enter Selection - 7")
            second.send("detach")
            check(second.wait_exit() == 0, "detaching ends the console with status 0")
            check("detached from node 4; the call goes on." in second.output(), "and says so")
        first.send("\b")
        first.wait_until(lambda: "Enter Selection - 7" not in first.screen.row(23), "the first console still types")
        s.send("8\r")  # the 7 is gone: 8 leaves
        check(s.wait_exit() == 0, "exit status 0")
        check(first.wait_exit() == 0, "the remaining console ends with the call")
        check("the call on node 4 has ended: Returning to system, Please wait..." in first.output(), "and says how")


def test_a_console_that_stops_reading():
    # A console stopped (Ctrl-Z, a hung terminal) while a long output runs:
    # the caller gets all of it, and the console, once it reads again, gets
    # the whole screen as it then is.
    args = ["flood", "20000", "DOOR.SYS", "PORT:STD:0"]
    with store_with(node="5") as st, call_with_console(st, "5", program="door_probe", args=args) as (s, c):
        os.kill(c.child.pid, signal.SIGSTOP)
        began = time.monotonic()
        s.send("\r")
        s.wait_raw("DONE", timeout=60)
        flooded = time.monotonic() - began
        s.wait_for("DONE")
        os.kill(c.child.pid, signal.SIGCONT)

        def last_lines(term):
            done = term.find("DONE")
            return done is not None and term.row(done[0] - 1).startswith("Line 020000")

        c.wait_until(lambda: last_lines(c.screen), "the console shows the end of the output")
        with Console(st, ["5"], session=s) as fresh:
            fresh.wait_until(lambda: last_lines(fresh.screen), "a console attached now shows it")
            check(window(fresh.screen) == window(c.screen), "the stopped console caught up with the whole screen")
        print(f"(20,000 lines with a stopped console: {flooded:.2f} s)")
        s.send("after\r")
        c.wait_for("GOT [AFTER]")
        check(s.wait_exit() == 0, "exit status 0")


def test_list_of_two_calls():
    with store_with(node="1", name="ANN BAKER") as st:
        st.write("node2/DOOR.SYS", door_sys(node="2", name="BOB CARTER"))
        with Session(st, ["DOOR.SYS", "PORT:STD:0"]) as one, Session(st, ["node2/DOOR.SYS", "PORT:STD:0"]) as two:
            one.pass_title()
            two.pass_title()
            two.send("1")
            two.wait_for("Enter Selection - 1")
            wait_for_socket(st, "1")
            wait_for_socket(st, "2")
            with Console(st, []) as listing:
                check(listing.wait_exit() == 0, "the list exits with status 0")
                rows = [line for line in listing.output().splitlines() if line.strip()]
            check(rows[0].split() == ["Node", "Caller", "Drop", "file", "Min", "Doing"], f"heading: {rows}")
            check(len(rows) == 3, f"two calls listed: {rows}")
            check(rows[1].startswith("1     ANN BAKER ") and "DOOR.SYS" in rows[1] and
                  rows[1].rstrip().endswith('at "Enter Selection -"'), f"node 1: {rows[1]!r}")
            check(rows[2].startswith("2     BOB CARTER ") and rows[2].split()[4] == "0", f"node 2: {rows[2]!r}")
            one.send("8\r")
            two.send("\b8\r")
            check(one.wait_exit() == 0 and two.wait_exit() == 0, "both calls end")
        with Console(st, []) as listing:
            check(listing.wait_exit() == 0, "an empty list is no failure")
            check("No call in progress in " in listing.output(), listing.output())


def test_attaching_to_a_node_without_a_call():
    with store_with(node="1") as st:
        with Console(st, ["5"]) as c:
            check(c.wait_exit() == 1, "status 1")
            check("node 5: no call in progress there" in c.output(), c.output())
        with Console(st, ["5", "6"]) as c:
            check(c.wait_exit() == 2, "two nodes: status 2")
            check("only one node at a time" in c.output() and "Try 'qmart-console --help'" in c.output(), c.output())


run_tests(test_console_killed_mid_call, test_two_consoles_at_once, test_a_console_that_stops_reading,
          test_list_of_two_calls,
          test_attaching_to_a_node_without_a_call)
