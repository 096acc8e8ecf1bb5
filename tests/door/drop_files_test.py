"""A session from each of the five drop files, as the BBS hands them over."""

import os

from qmart_harness import FIXTURES, Session, Store, check, run_tests

# fixture folder, drop file, what the sysop's status line begins with, colour
REMOTE_CASES = [
    ("door_sys_52", "DOOR.SYS", "2 (14400E) JOHN Q PUBLIC - SPRINGFIELD, IL", True),
    ("di_node2", "DORINFO2.DEF", "2 (2400 ) MARY SMITH - AUSTIN, TX", True),
    ("wildcat", "CALLINFO.BBS", "5 (9600E) JOHN DOE - DALLAS, TX", True),
    ("generic", "GENERIC.SYS", "      ", False),
    ("pcb_current", "PCBOARD.SYS", "3 (14400E) JOHN DOE", True),
]


def store_with(fixture, name):
    st = Store()
    st.write_config(title_screen="Y")
    st.write("SCR/MAINSCR", "MAIN MENU\n")
    st.copy_fixture(fixture, name)
    return st


def test_remote_sessions():
    for fixture, name, status_line, colour in REMOTE_CASES:
        with store_with(fixture, name) as st, Session(st, [name.lower()], line="tty") as s:
            s.wait_for("Press (Enter) to continue")
            s.wait_for("Press (Enter) to continue", term=s.local)
            row24 = s.local.row(24)
            check(row24.startswith(status_line), f"{name}: status line {row24!r}, wanted {status_line!r}")
            q = s.screen.cell(*s.screen.find("Quillmart"))
            check((q.fg == "brown") == colour, f"{name}: caller colour {'on' if colour else 'off'}")
            s.send("\r")
            s.wait_for("Enter Selection - ")
            s.send("8\r")
            check(s.wait_exit() == 0, f"{name}: exit status 0")
            check(s.screen.find("Returning to system, Please wait...") is not None, f"{name}: closing message")


def test_local_session_from_door_sys():
    with store_with("door_sys_local", "DOOR.SYS") as st, Session(st, ["DOOR.SYS"], line="local") as s:
        s.pass_title()
        check(s.screen.row(24).startswith("2 (Local) JOHN Q PUBLIC"), f"status line {s.screen.row(24)!r}")
        s.send("8\r")
        check(s.wait_exit() == 0, "exit status 0")


def test_drop_file_path_with_directories_in_any_case():
    with Store() as st:
        st.write_config(title_screen="Y")
        with open(os.path.join(FIXTURES, "di_node2", "DORINFO2.DEF"), "rb") as f:
            st.write("node2/dorinfo2.def", f.read())
        with Session(st, ["NODE2\\DORINFO2.DEF", "PORT:STD:0"]) as s:
            s.pass_title()
            s.send("8\r")
            check(s.wait_exit() == 0, "a DOS path to the drop file is found without regard to case")


run_tests(test_remote_sessions, test_local_session_from_door_sys, test_drop_file_path_with_directories_in_any_case)
