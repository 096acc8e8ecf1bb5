"""PCBOARD.SYS: held locked for the call, written back byte for byte except
the minutes left (and the time credit, written back unchanged)."""

import fcntl
import os
import time

from qmart_harness import FIXTURES, Session, Store, check, pcb_int16, run_tests

TIME_LEFT = 109


def test_written_back_and_locked():
    for fixture in ("pcb_current", "pcb_current_128", "pcb_older"):
        with Store() as st:
            st.write_config(title_screen="Y")
            st.copy_fixture(fixture, "PCBOARD.SYS")
            older = st.read("PCBOARD.SYS")[114:115] != b":"
            if older:
                # The older layout counts the time allowed from the logon time: log on now.
                image = bytearray(st.read("PCBOARD.SYS"))
                image[84:89] = time.strftime("%H:%M").encode()
                st.write("PCBOARD.SYS", bytes(image))
            before = st.read("PCBOARD.SYS")
            with Session(st, ["PCBOARD.SYS", "PORT:STD:0"]) as s:
                s.pass_title()
                with open(st.path("PCBOARD.SYS"), "r+b") as f:
                    try:
                        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
                        locked = False
                    except OSError:
                        locked = True
                check(locked, f"{fixture}: the file is locked while the call runs")
                s.send("8\r")
                check(s.wait_exit() == 0, f"{fixture}: exit status 0")
            after = st.read("PCBOARD.SYS")
            check(len(after) == len(before), f"{fixture}: same length")
            if older:
                check(after == before, f"{fixture}: older layout written back unchanged")
                continue
            changed = [i for i in range(len(before)) if before[i] != after[i]]
            check(all(i in (TIME_LEFT, TIME_LEFT + 1) for i in changed),
                  f"{fixture}: only the minutes left change (bytes {changed})")
            allowed = pcb_int16(before, TIME_LEFT)
            left = pcb_int16(after, TIME_LEFT)
            check(left in (allowed, allowed - 1), f"{fixture}: minutes left {left} of {allowed}")


def test_written_back_after_carrier_loss():
    with Store() as st:
        st.write_config(title_screen="Y")
        st.copy_fixture("pcb_current", "PCBOARD.SYS")
        before = st.read("PCBOARD.SYS")
        with Session(st, ["PCBOARD.SYS"], line="tty") as s:
            s.pass_title()
            s.hang_up()
            s.wait_for("CARRIER LOST!!", term=s.local)
            check(s.wait_exit() == 0, "exit status 0")
        after = st.read("PCBOARD.SYS")
        check(after[:TIME_LEFT] == before[:TIME_LEFT] and after[TIME_LEFT + 2:] == before[TIME_LEFT + 2:],
              "written back after a lost caller too")


run_tests(test_written_back_and_locked, test_written_back_after_carrier_loss)
