"""The sysop keys typed at an attached console: the display toggle, the BBS
flags and the sysop-next mark written back into PCBOARD.SYS, the same keys
reaching the store with DOOR.SYS, and F8 in the middle of a long listing."""

import time

from console_fixture import call_with_console, store_with
from qmart_harness import check, pc_attr, run_tests

STATUS = 0x70
MARK = 0xF0


def test_display_off_and_on():
    with store_with(node="5") as st, call_with_console(st, "5") as (s, c):
        term = c.screen
        c.send("F9")
        c.wait_until(lambda: term.text().strip() == "", "F9 blanks the whole local screen")
        s.send("1")  # echoed to the caller, not shown locally while the display is off
        s.wait_for("Enter Selection - 1")
        c.pump(0.3)
        check(term.text().strip() == "", f"nothing drawn while the display is off:\n{term.text()}")
        c.send("F9")
        c.wait_for("<Screen Display On>")
        check(term.find("<Screen Display On>") == (1, 1), "shown in row 1, column 1")
        c.wait_for("ALT-H=Help", row=25)
        check(term.row(24).startswith("5 (14400E) JOHN Q PUBLIC"), f"page 1 drawn again: {term.row(24)!r}")
        check(all(term.row(r).strip() == "" for r in range(2, 24)), "the window stays blank below it")
        check("<Screen Display On>" not in s.screen.text(), "the caller never sees it")
        s.send("\r")  # the caller's answer goes on as typed
        s.wait_for("Enter Selection - ", timeout=10)


def test_flags_and_mark_with_pcboard_sys():
    with store_with("PCBOARD.SYS", fixture="pcb_current") as st:
        with call_with_console(st, "3", drop="PCBOARD.SYS") as (s, c):
            term = c.screen
            flags = lambda: term.row(25)[18:27]
            # The file has the caller alarm on: (A).  F3 printer, F4 page bell, F7 caller alarm off.
            for key, shown in (("F3", "(A)(P)   "), ("F4", "(A)(B)(P)"), ("F7", "(B)(P)   ")):
                c.send(key)
                c.wait_until(lambda: flags() == shown, f"{key} shows {shown!r} (now {flags()!r})")
            # Alt-N sets the mark, Alt-N again clears it, Alt-X sets X.
            for key, mark in (("Alt-N", "N"), ("Alt-N", " "), ("Alt-X", "X")):
                c.send(key)
                c.wait_until(lambda: term.row(24)[73] == mark, f"{key} leaves {mark!r} at column 74")
                check(pc_attr(term.cell(24, 74)) == (MARK if mark != " " else STATUS), f"{key}: the mark's colour")
            s.send("8\r")
            check(s.wait_exit() == 0, "exit status 0")
        image = st.read("PCBOARD.SYS")
        check(image[0:2] == b"-1" and image[2:4] == b"-1" and image[4:6] == b"-1" and image[6:8] == b" 0",
              f"display, printer, page bell, caller alarm written back: {image[:8]!r}")
        check(image[8:9] == b"X", f"the sysop-next mark written back: {image[8:9]!r}")


def test_flag_keys_reach_the_store_with_door_sys():
    with store_with(node="6") as st, \
            call_with_console(st, "6", program="door_probe", args=["lines", "3", "DOOR.SYS", "PORT:STD:0"]) \
            as (s, c):
        s.send("\r")
        for key, word in (("F3", "3D00"), ("Alt-N", "3100"), ("F7", "4100")):
            s.send("ab")
            s.wait_for("ab")
            c.send(key)
            s.wait_for(f"GOT [AB] KEY {word}")
        row25 = c.screen.row(25)
        check("(P)" not in row25 and "(A)" not in row25, f"no flag shown or set: {row25!r}")
        check(s.wait_exit() == 0, "exit status 0")


def test_f8_ends_a_long_listing():
    with store_with(node="7") as st, \
            call_with_console(st, "7", program="door_probe", args=["listing", "1000000", "DOOR.SYS", "PORT:STD:0"]) \
            as (s, c):
        s.send("\r")
        s.wait_raw("Line 000200", timeout=20)
        c.send("F8")
        c.wait_until(lambda: not s.child.isalive(), "the call ends", timeout=20)  # the console's screen read too
        check(s.wait_exit(timeout=20) == 0, "exit status 0")
        raw = bytes(s.screen.raw)
        stopped = raw.rfind(b"STOPPED AT ")
        check(stopped > 0, "the listing ended early")
        at = int(raw[stopped + 11:raw.index(b"\r", stopped)])
        check(200 < at < 1000000, f"stopped within the listing, at {at}")
        check(raw.endswith(b"\r\n\aSysop has requested your return to the board..."),
              f"the sysop's closing message last: {raw[-80:]!r}")
        check(c.wait_exit() == 0, "the console ends with the call")
        check("has ended: Sysop has requested your return to the board..." in c.output(), "and says why")


run_tests(test_display_off_and_on, test_flags_and_mark_with_pcboard_sys, test_flag_keys_reach_the_store_with_door_sys,
          test_f8_ends_a_long_listing)
