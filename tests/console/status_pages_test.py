"""The status pages on an attached console: page 1 for DOOR.SYS and
PCBOARD.SYS (texts and colours at their columns), Alt-H through pages 2 and 3
back to page 1, and the port page's marks while the caller holds the output
with Ctrl-S."""

import time

from console_fixture import HHMM, call_with_console, store_with
from qmart_harness import check, pc_attr, run_tests

STATUS = 0x70
NODE = 0x0B
MARK = 0xF0


def attrs(term, row, first, last):
    """The set of PC attributes of columns first..last (1-based) of a row."""
    return {pc_attr(term.cell(row, c)) for c in range(first, last + 1)}


def check_times(row24, logon):
    check(HHMM.match(row24[68:73]), f"the time at columns 69-73: {row24!r}")
    check(row24[73] == " " and row24[79] == " ", f"blanks at columns 74 and 80: {row24!r}")
    check(row24[74:79] == logon, f"the logon time {logon} at columns 75-79: {row24!r}")


def test_page_one_for_door_sys():
    with store_with(node="3", name="MARY SMITH", city="AUSTIN, TX") as st, call_with_console(st, "3") as (s, c):
        term = c.screen
        row24, row25 = term.row(24), term.row(25)
        caller = "3 (14400E) MARY SMITH - AUSTIN, TX"
        check(row24.startswith(caller) and row24[len(caller):68].strip() == "", f"row 24: {row24!r}")
        # A text drop file's logon time is when the door started.
        check_times(row24, row24[74:79])
        check(attrs(term, 24, 1, 2) == {NODE}, "the node and its blank in light cyan")
        check(attrs(term, 24, 3, 80) == {STATUS} and attrs(term, 25, 1, 80) == {STATUS}, "the rest black on grey")
        check(row25[2] == "/" and row25[5] == "/" and row25[8:17] == "  Sec=110", f"date and security: {row25!r}")
        check(row25[17:45].strip() == "" and row25[45:55] == "ALT-H=Help", f"the help key at 46: {row25!r}")
        check(row25[55:79] == " " * 8 + "Quillmart SE 02b" and row25[79] == " ", f"the banner ends at 79: {row25!r}")
        # The session window mirrors the caller's screen; the caller sees no status lines.
        check(term.row(23).startswith("Enter Selection - ") and s.screen.row(23).startswith("Enter Selection - "),
              "row 23 on both screens")
        check(term.row(1).startswith("MAIN MENU") and pc_attr(term.cell(1, 1)) == 0x0E, "the menu in yellow")
        check("ALT-H" not in s.screen.text() and "MARY" not in s.screen.row(24), "the caller sees no status lines")


def test_page_one_for_pcboard_sys():
    with store_with("PCBOARD.SYS", fixture="pcb_current") as st, \
            call_with_console(st, "3", drop="PCBOARD.SYS") as (s, c):
        term = c.screen
        row24, row25 = term.row(24), term.row(25)
        caller = "3 (14400E) JOHN DOE"
        check(row24.startswith(caller) and row24[len(caller):68].strip() == "", f"row 24: {row24!r}")
        check_times(row24, "10:00")  # PCBOARD.SYS's own logon time
        check(attrs(term, 24, 1, 2) == {NODE} and attrs(term, 24, 3, 80) == {STATUS}, "node and row colours")
        # No security level; ten blanks, then the caller alarm flag that the file has on.
        check(row25[8:18] == " " * 10 and row25[18:21] == "(A)" and row25[21:45].strip() == "",
              f"the flags after ten blanks: {row25!r}")
        check(row25[45:55] == "ALT-H=Help" and row25[63:79] == "Quillmart SE 02b", f"row 25: {row25!r}")
        check("Sec=" not in row25, "PCBOARD.SYS shows no security level")


def test_alt_h_through_the_pages():
    with store_with(node="3") as st, call_with_console(st, "3") as (s, c):
        term = c.screen
        page1 = (term.row(24)[:68], term.row(25))
        c.send("Alt-H")
        c.wait_for("N=Next", row=24)
        check(term.row(24) == "3  Alt ->  N=Next X=DOS H=Com port status".ljust(80), f"page 2 row 24: {term.row(24)!r}")
        check(term.row(25) == "   F3=Print F4=Page F5=Shell F7=CallAlarm F8=Exit Door F9=Screen F10=Chat".ljust(80),
              f"page 2 row 25: {term.row(25)!r}")
        check(attrs(term, 24, 1, 2) == {NODE} and attrs(term, 25, 1, 80) == {STATUS}, "page 2 colours")

        c.send("Alt-H")
        c.wait_for("DTE Baud", row=24)
        row24, row25 = term.row(24), term.row(25)
        check(row24[:18] == "3  DTE Baud: 38400" and row24[19:32] == " ErrCorr: Yes", f"page 3 row 24: {row24!r}")
        check(row25[2:18] == " Carrier : 14400" and row25[19:32] == " Uart   : N/A", f"page 3 row 25: {row25!r}")
        # The caller's pseudo-terminal: no UART, the line up.
        check(row24[49:63] == " CTS: 1 DCD: 1" and row25[49:63] == " DSR: 1 DTR: 1", f"modem lines: {row24!r} {row25!r}")
        check("FLOW" not in row25 and "TQUEUE" not in row24, "no flow marks while the line flows")

        c.send("Alt-H")
        c.wait_for("ALT-H=Help", row=25)
        check((term.row(24)[:68], term.row(25)) == page1, "the third Alt-H is page 1 again")
        s.send("8\r")
        check(s.wait_exit() == 0, "the call ends as usual")


def test_port_page_while_a_write_waits():
    # The caller holds the output with Ctrl-S: the door's queue fills and the
    # write waits; the sysop's keys still act, and page 3 shows both marks.
    with store_with(node="4") as st, \
            call_with_console(st, "4", program="door_probe", args=["flood", "3000", "DOOR.SYS", "PORT:STD:0"]) \
            as (s, c):
        s.send("\r\x13")  # the flood begins, and is held at once
        time.sleep(0.5)
        c.send("Alt-H")
        c.send("Alt-H")
        c.wait_for("TQUEUE FULL", row=24)
        c.wait_for("FLOW", row=25)
        term = c.screen
        check(term.row(24)[66:77] == "TQUEUE FULL" and attrs(term, 24, 67, 77) == {MARK}, f"row 24: {term.row(24)!r}")
        check(term.row(25)[66:70] == "FLOW" and attrs(term, 25, 67, 70) == {MARK}, f"row 25: {term.row(25)!r}")
        s.send("x")  # any key resumes
        s.wait_for("DONE", timeout=60)
        s.send("q\r")
        check(s.wait_exit(timeout=20) == 0, "the flood ends and the door with it")


run_tests(test_page_one_for_door_sys, test_page_one_for_pcboard_sys, test_alt_h_through_the_pages,
          test_port_page_while_a_write_waits)
