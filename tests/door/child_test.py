"""A program run for the caller gets the caller's line and gives it back."""

import os

from qmart_harness import Session, Store, check, door_sys, run_tests

CHILD = """#!/bin/sh
printf 'child says %s\\r\\n' "$1"
read answer
printf 'child read %s\\r\\n' "$answer"
exit 3
"""


def test_program_on_the_callers_line():
    for line in ("std", "tty"):
        with Store() as st:
            st.write("DOOR.SYS", door_sys())
            st.write("child.sh", CHILD.encode())
            os.chmod(st.path("child.sh"), 0o755)
            args = ["run", st.path("child.sh"), "DOOR.SYS"] + (["PORT:STD:0"] if line == "std" else [])
            with Session(st, args, line=line, program="door_probe") as s:
                s.wait_for("READY")
                s.send("\r")
                s.wait_for("child says hello")
                s.send("yes\n")
                s.wait_for("child read yes")
                s.wait_for("STATUS 3")
                s.send("back\r")
                s.wait_for("GOT [BACK]")
                check(s.wait_exit() == 0, f"{line}: exit status 0")


run_tests(test_program_on_the_callers_line)
