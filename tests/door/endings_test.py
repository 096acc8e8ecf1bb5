"""Every way a call ends, with its exact closing message and status 0."""

import gc
import os
import signal
import time

from qmart_harness import Session, Store, check, door_sys, run_tests


def store(minutes="60"):
    s = Store()
    s.write_config(title_screen="Y")
    s.write("DOOR.SYS", door_sys(minutes=minutes))
    s.write("SCR/MAINSCR", "MAIN MENU\n")
    return s


def test_keyboard_timeout():
    # A door minute is 1121 ticks (about 61.6 s); at 60 times the speed the
    # limits (1, 3) give beeps after about 1 and 2 s and the end after about 3.
    with store() as st, Session(st, ["DOOR.SYS", "PORT:STD:0"], faketime="+0 x60") as s:
        s.pass_title(timeout=20)
        started = len(s.screen.raw)
        status = s.wait_exit(timeout=60)
        check(status == 0, f"exit status 0 (got {status})")
        tail = bytes(s.screen.raw[started:])
        message = b"\r\n\aAutomatic disconnect, Keyboard Timeout!"
        check(message in tail, f"timeout message, exact (got {tail[-120:]!r})")
        before = tail[:tail.find(message)]
        check(before.count(b"\a") >= 2, f"two warning beeps before the end (got {before!r})")


def test_time_expired():
    # No minutes left: the call ends at the first key poll after the minute turns.
    with store(minutes="0") as st, Session(st, ["DOOR.SYS", "PORT:STD:0"], faketime="+0 x20") as s:
        status = s.wait_exit(timeout=60)
        check(status == 0, f"exit status 0 (got {status})")
        check(b"\r\n\a Returning to system, time Expired!" in s.screen.raw,
              f"time-expired message, exact (got {bytes(s.screen.raw[-120:])!r})")


def test_normal_leave():
    with store() as st, Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
        s.pass_title()
        s.send("8\r")
        check(s.wait_exit() == 0, "exit status 0")
        raw = bytes(s.screen.raw)
        check(raw.endswith(b"\x1b[0;37mReturning to system, Please wait...      \r\n"),
              f"default colour, then the closing message as the last bytes (got {raw[-80:]!r})")


def test_carrier_lost_tty():
    with store() as st, Session(st, ["DOOR.SYS"], line="tty") as s:
        s.pass_title()
        s.wait_for("Enter Selection - ", term=s.local)
        began = time.monotonic()
        s.hang_up()
        s.wait_for("CARRIER LOST!!", timeout=10, term=s.local)
        check(s.wait_exit() == 0, "exit status 0 after a lost carrier")
        check(time.monotonic() - began < 5, "a closed line is noticed within a few seconds")


def test_carrier_lost_std():
    with store() as st, Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
        s.pass_title()
        s.hang_up()
        check(s.wait_exit(timeout=10) == 0, "exit status 0 after the terminal hung up")


def test_hang_up_leaves_other_descriptors_alone():
    # The harness's hang-up closes the terminal's descriptor once: the number,
    # taken by the next descriptor opened, must survive the session's end.
    with store() as st:
        s = Session(st, ["DOOR.SYS", "PORT:STD:0"])
        s.pass_title()
        number = s.child.child_fd
        s.hang_up()
        # Descriptors are numbered from the lowest free one: open until the
        # closed number is taken again.
        lower = []
        other = os.open(os.devnull, os.O_RDONLY)
        while other < number:
            lower.append(other)
            other = os.open(os.devnull, os.O_RDONLY)
        for fd in lower:
            os.close(fd)
        try:
            check(other == number, f"the closed number is reused ({other} after {number})")
            check(s.wait_exit(timeout=10) == 0, "exit status 0 after the terminal hung up")
            s.close()
            del s
            gc.collect()
            try:
                os.fstat(other)
                still_open = True
            except OSError:
                still_open = False
            check(still_open, "the session's end closed a descriptor it no longer owned")
        finally:
            try:
                os.close(other)
            except OSError:
                pass


def test_sigterm_ends_in_order():
    with store() as st, Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
        s.pass_title()
        os.kill(s.child.pid, signal.SIGTERM)
        check(s.wait_exit() == 0, "exit status 0 after SIGTERM")
        check(b"\r\n\aSysop has requested your return to the board..." in s.screen.raw,
              "the sysop-exit message reaches the caller")


def test_ctrl_break_at_the_local_keyboard():
    with store() as st, Session(st, ["DOOR.SYS"], line="tty") as s:
        s.pass_title()
        s.send_local("\x03")  # Ctrl-C on the sysop's terminal: SIGINT, the PC's Ctrl-Break
        check(s.wait_exit() == 0, "exit status 0 after Ctrl-Break")
        check(b"Returning to system, Please wait...      \r\n" in s.screen.raw,
              "Ctrl-Break keeps the normal reason")


run_tests(test_normal_leave, test_carrier_lost_tty, test_carrier_lost_std,
          test_hang_up_leaves_other_descriptors_alone, test_sigterm_ends_in_order,
          test_ctrl_break_at_the_local_keyboard, test_time_expired, test_keyboard_timeout)
