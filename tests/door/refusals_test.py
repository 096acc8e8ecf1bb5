"""What the sysop learns when qmart cannot start or runs where it cannot
serve: a refusal ends at once with status 1, in the system log (read
through the test log socket) and on standard error when that is the sysop's
terminal; a call with no caller's line, a missing serial device and a
directory that is not a store are logged and told where the sysop looks."""

import os
import signal

from qmart_harness import Session, Store, check, door_sys, run_tests

PCBOARD_WITHOUT_CALLER = b"-1 0-1 0 " + b" " * 20 + b"Y" + b" " * 200
# A telnet caller's DOOR32.SYS whose socket handle (77) the door was not given.
DOOR32_CLOSED_HANDLE = b"2\r\n77\r\n38400\r\nTest BBS 1.0\r\n5\r\nMary Smith\r\nmary\r\n110\r\n60\r\n1\r\n3\r\n"

# (what, arguments, drop files to write, exit status, the log's words, level)
# The sysop runs qmart on a terminal of his own: no PORT:STD option makes it
# the caller's line, so standard error is the sysop's.
REFUSALS = [
    ("no arguments", [], {}, 1, "no drop file given: run qmart <drop file>", "err"),
    ("missing drop file", ["DOOR.SYS"], {}, 1,
     'the drop file "DOOR.SYS" cannot be opened: No such file or directory', "err"),
    ("unknown drop file", ["CHAIN.TXT"], {"CHAIN.TXT": b"2\r\n"}, 1,
     '"CHAIN.TXT" is not a drop file qmart reads', "err"),
    ("short DOOR32.SYS", ["DOOR32.SYS"], {"DOOR32.SYS": b"2\r\n"}, 1,
     'the drop file "DOOR32.SYS" is not a whole DOOR32.SYS', "err"),
    ("DOOR32.SYS handle not open", ["DOOR32.SYS"], {"DOOR32.SYS": DOOR32_CLOSED_HANDLE}, 1,
     'the connection on line 2 of "DOOR32.SYS" is not one the door can use', "err"),
    ("socket option not open", ["DOOR.SYS", "PORT:SOCK:77"], {"DOOR.SYS": door_sys()}, 1,
     'the descriptor 77 named by "PORT:SOCK:77" is not an open connection', "err"),
    ("no caller in PCBOARD.SYS", ["PCBOARD.SYS"], {"PCBOARD.SYS": PCBOARD_WITHOUT_CALLER}, 1,
     'the drop file "PCBOARD.SYS" holds no caller', "err"),
    ("malformed port option", ["DOOR.SYS", "PORT:XYZ:1"], {"DOOR.SYS": door_sys()}, 1,
     'the port option "PORT:XYZ:1" is malformed', "err"),
    ("missing device", ["DOOR.SYS", "PORT:TTY:/dev/nope"], {"DOOR.SYS": door_sys()}, 1,
     'the caller\'s line /dev/nope named by "PORT:TTY:/dev/nope" cannot be opened: No such file or directory',
     "err"),
    ("DigiBoard", ["DOOR.SYS", "PORT:D:2"], {"DOOR.SYS": door_sys()}, 1,
     'the port option "PORT:D:2" asks for a DigiBoard driver', "err"),
]


def test_refusals_end_at_once_logged_and_told_on_the_sysops_terminal():
    for what, args, files, status_wanted, words, level in REFUSALS:
        with Store() as store:
            for name, data in files.items():
                store.write(name, data)
            with Session(store, args) as s:
                status = s.wait_exit(timeout=10)
                check(status == status_wanted, f"{what}: exit status {status_wanted} (got {status})")
                line = store.log.wait_for(words)
                check(line is not None, f"{what}: logged {words!r}; the log holds {store.log.all()!r}")
                check(line.program == "qmart" and line.level == level and line.text.startswith(
                    "store " + os.path.realpath(store.dir)) and ": refused to start: " in line.text,
                      f"{what}: the program, the store and the level in the line: {line!r}")
                shown = bytes(s.screen.raw).decode("utf-8", "replace")
                check(words in shown and shown.startswith("qmart: "),
                      f"{what}: told on standard error, the sysop's terminal (got {shown!r})")
                check("\x1b" not in shown, f"{what}: the terminal was not touched (got {shown!r})")


def test_refusal_stays_off_the_callers_line():
    # The BBS runs the door on a pseudo-terminal that is the caller's line
    # and standard error alike: the caller sees nothing, the log has it all.
    with Store() as store, Session(store, ["DOOR.SYS", "PORT:STD:0"]) as s:
        check(s.wait_exit(timeout=10) == 1, "exit status 1")
        check(bytes(s.screen.raw) == b"", f"nothing on the caller's line (got {bytes(s.screen.raw)!r})")
        check(store.log.wait_for('the drop file "DOOR.SYS" cannot be opened') is not None,
              f"logged; the log holds {store.log.all()!r}")


def test_node_named_once_the_drop_file_is_read():
    with Store() as store:
        store.write("DOOR.SYS", door_sys(node="7"))
        with Session(store, ["DOOR.SYS", "PORT:TTY:/dev/nope"]) as s:
            s.wait_exit(timeout=10)
        line = store.log.wait_for("refused to start")
        check(line is not None and ", node 7: refused to start" in line.text, f"the node is named: {line!r}")


def test_call_without_a_line():
    # COM9 has no standard serial port: the call runs with no line, which
    # only the inactivity limit would end.  The sysop's screen says so at
    # once, and the log too; SIGTERM ends the call in order.
    with Store() as store:
        store.write_config(title_screen="Y")
        store.write("DOOR.SYS", door_sys(com="COM9:", node="4"))
        with Session(store, ["DOOR.SYS"], line="local") as s:
            s.wait_for("no caller's line: the drop file names COM9", timeout=10)
            line = store.log.wait_for("no caller's line: the drop file names COM9")
            check(line is not None and line.level == "warning" and ", node 4: " in line.text,
                  f"logged as a warning with the node: {line!r}")
            check(store.log.wait_for("call started: drop file DOOR.SYS, no caller's line") is not None,
                  f"the start is logged: {store.log.all()!r}")
            s.wait_for("Press (Enter) to continue", timeout=10)
            s.child.kill(signal.SIGTERM)
            check(s.wait_exit() == 0, "SIGTERM ends the call with 0")
        check(store.log.wait_for("call ended: the sysop ended it") is not None,
              f"the end and its reason are logged: {store.log.all()!r}")


def test_serial_port_without_a_device():
    # A UART address no serial device has: the call ends at once, status 0,
    # and the log says which port had no device.
    with Store() as store:
        store.write("DOOR.SYS", door_sys())
        with Session(store, ["DOOR.SYS", "PORT:1234:5"], line="local") as s:
            check(s.wait_exit(timeout=10) == 0, "exit status 0")
        check(store.log.wait_for("there is no serial device for the serial port at 1234, IRQ 5") is not None,
              f"logged: {store.log.all()!r}")
        check(store.log.wait_for("call ended: ") is not None, "the end is logged")


def test_directory_that_is_not_a_store():
    # Only a drop file: no QMART.CNF, no catalog, no CK.DAT.  The caller sees
    # the category list's message; the call ends and says it failed.
    with Store() as store:
        for name in ("CK.DAT", "QMART.CAT"):
            os.remove(store.path(name))
        store.write("DOOR.SYS", door_sys())
        with Session(store, ["DOOR.SYS", "PORT:STD:0"]) as s:
            s.wait_for("Can not open QMART.CAT file!!", timeout=10)
            status = s.wait_exit(timeout=20)
        check(status == 2, f"exit status 2 (got {status})")
        for words, level in (("QMART.CNF cannot be opened", "warning"),
                             ("QMART.CAT cannot be opened: this directory holds no store catalog", "err"),
                             ("CK.DAT cannot be opened", "err"),
                             ("call ended: the store ended it: CK.DAT cannot be opened", "notice")):
            line = store.log.wait_for(words)
            check(line is not None and line.level == level, f"logged {words!r} as {level}: {store.log.all()!r}")


def test_missing_category_list_alone_fails_the_call():
    # A store whose QMART.CAT went missing still serves the caller, who
    # leaves normally; the exit status still reports the fault.
    with Store() as store:
        store.write_config(title_screen="Y")
        store.write("DOOR.SYS", door_sys())
        os.remove(store.path("QMART.CAT"))
        with Session(store, ["DOOR.SYS", "PORT:STD:0"]) as s:
            s.pass_title()
            s.send("8\r")
            status = s.wait_exit()
        check(status == 2, f"exit status 2 (got {status})")
        check(store.log.wait_for("call ended: the caller left") is not None, f"the end: {store.log.all()!r}")


run_tests(test_refusals_end_at_once_logged_and_told_on_the_sysops_terminal,
          test_refusal_stays_off_the_callers_line,
          test_node_named_once_the_drop_file_is_read,
          test_call_without_a_line,
          test_serial_port_without_a_device,
          test_directory_that_is_not_a_store,
          test_missing_category_list_alone_fails_the_call)
