"""A store with one call in progress and the sysop's console attached, for
the console's end-to-end tests."""

import contextlib
import os
import re

from qmart_harness import FIXTURES, Console, Session, Store, check, door_sys, wait_for_socket

QM_BIN = os.environ.get("QM_BIN", "")
HHMM = re.compile(r"^[0-2][0-9]:[0-5][0-9]$")


def store_with(drop="DOOR.SYS", fixture=None, **door_sys_fields):
    """A store whose drop file is a DOOR.SYS made from the fields, or a copy
    of a fixture's drop file."""
    st = Store()
    st.write_config(title_screen="Y")
    st.write("SCR/MAINSCR", "@X0EMAIN MENU@X07\n")
    if fixture:
        st.copy_fixture(fixture, drop)
    else:
        st.write(drop, door_sys(**door_sys_fields))
    return st


@contextlib.contextmanager
def call_with_console(st, node, drop="DOOR.SYS", program="qmart", args=None, console_env=None):
    """The store's door run for a caller on PORT:STD:0 (at the main menu when
    it is qmart), with a console attached to its node."""
    args = args if args is not None else [drop, "PORT:STD:0"]
    with Session(st, args, program=program) as s:
        if program == "qmart":
            s.pass_title()
        else:
            s.wait_for("READY")
        wait_for_socket(st, node)
        with Console(st, [node], env=console_env, session=s) as c:
            c.wait_for("ALT-H=Help", row=25)
            yield s, c


def probe(mode, count):
    """door_probe's arguments for a mode."""
    return [mode, str(count)]
