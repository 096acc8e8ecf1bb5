"""The caller's flow control: Ctrl-S holds the output until any key (which is
not taken as input); Ctrl-K with abort checking on stops a listing at once."""

import os

from qmart_harness import Session, Store, check, door_sys, run_tests

LINE_BYTES = 59  # "Line 000001 of the listing, long enough to fill a row.\r\n"


def probe(store, mode, lines):
    return Session(store, [mode, str(lines), "DOOR.SYS", "PORT:STD:0"], program="door_probe")


def drop_file_store():
    st = Store()
    st.write("DOOR.SYS", door_sys())
    return st


def test_ctrl_s_pauses_and_any_key_resumes():
    with drop_file_store() as st, probe(st, "flood", 3000) as s:
        s.wait_for("READY")
        s.send("\r")
        s.wait_raw(b"Line 000200")
        s.send("\x13")
        s.pump(1.0)  # what was already on its way arrives
        held = s.quiet(1.5)
        check(held == 0, f"nothing arrives while paused ({held} bytes did)")
        check(b"DONE" not in s.screen.raw, "the output was held before its end")
        s.send("x")
        s.wait_raw(b"DONE", timeout=20)
        s.send("ok\r")
        s.wait_raw(b"GOT [")
        s.pump(0.3)
        check(b"GOT [OK]" in s.screen.raw, f"the resuming key is not input ({bytes(s.screen.raw[-20:])!r})")
        check(s.wait_exit() == 0, "exit status 0")


def test_ctrl_k_stops_a_listing_at_once():
    with drop_file_store() as st, probe(st, "listing", 200000) as s:
        s.wait_for("READY")
        s.send("\r")
        s.wait_raw(b"Line 000300")
        sent_at = len(s.screen.raw)
        s.send("\x0b")
        s.wait_raw(b"STOPPED AT", timeout=20)
        after = bytes(s.screen.raw[sent_at:])
        stopped = int(after.split(b"STOPPED AT ")[1].split(b"\r")[0])
        check(stopped < 200000, "the listing stopped")
        # What still arrives is what the terminal had already taken in: far
        # less than the door's queue and the kernel's buffer would hold.
        check(after.count(b"Line ") < 200, f"{after.count(b'Line ')} lines arrived after Ctrl-K")
        check(s.wait_exit() == 0, "exit status 0")


def test_without_abort_checking_ctrl_k_does_not_stop():
    with drop_file_store() as st, probe(st, "flood", 2000) as s:
        s.wait_for("READY")
        s.send("\r")
        s.wait_raw(b"Line 000100")
        s.send("\x0b")
        s.wait_raw(b"DONE", timeout=20)
        check(b"Line 002000" in s.screen.raw, "every line sent")
        s.send("\r")
        check(s.wait_exit() == 0, "exit status 0")


run_tests(test_ctrl_s_pauses_and_any_key_resumes, test_ctrl_k_stops_a_listing_at_once,
          test_without_abort_checking_ctrl_k_does_not_stop)
