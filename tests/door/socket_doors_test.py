"""DOOR32.SYS socket doors: a test BBS negotiates with the caller's telnet
client, writes DOOR32.SYS with the connection's descriptor and runs the real
door on it.  Callers: Python's telnetlib and the `telnet` program."""

import os
import socket
import subprocess
import sys
import time

from qmart_harness import QM_BIN, QM_SOURCE, Store, check, run_tests
from telnet_peers import DO, IAC, SB, SE, ProgramCaller, TelnetBbs, TelnetlibCaller, door32_sys, door_env

sys.path.insert(0, os.path.join(QM_SOURCE, "tests", "store"))
from store_fixture import Item, make_store  # noqa: E402

ITEM_PROMPT = "D) Download Picture  Num) Select by Number  S)tock No.   ?"
# 0xFF is a character of the PC set (a blank): it must reach the caller
# as it is, never taken for a telnet command.
MAIN_SCREEN = b"@X0BMAIN MENU@X07 [\xff\xff] marked\r\n"


def catalog_store():
    store = make_store([Item("TOOLS", f"SN-{n:04d}", f"TOOL NUMBER {n}", 10.0) for n in range(1, 11)])
    store.write("SCR/MAINSCR", MAIN_SCREEN)
    return store


def test_title_menu_browse_and_search_through_telnetlib():
    with catalog_store() as store, TelnetBbs(store) as bbs:
        caller = TelnetlibCaller(bbs.port)
        door = bbs.wait_door(caller)
        caller.mark_handover()
        caller.wait_for("Press (Enter) to continue")
        caller.answer("", "Enter Selection - ")
        check(b"[\xff\xff] marked" in caller.screen.raw, "0xFF bytes of a screen arrive intact")
        caller.answer("1", "M)ain Menu:")
        caller.answer("1", ITEM_PROMPT)
        check(caller.screen.find("TOOL NUMBER 3"), "the category's items are listed")
        caller.answer("S", "Enter the Stock Number to search for?")
        caller.answer("sn-0005", "Enter Quantity Desired:")
        check("TOOL NUMBER 5" in caller.screen.row(22), f"the hit: {caller.screen.row(22)!r}")
        caller.answer("1", "<Return> when completed:")
        caller.answer("", ITEM_PROMPT)
        caller.answer("F", "M)ain Menu:")
        caller.answer("M", "Enter Selection - ")
        caller.send("8\r")
        caller.wait_for("Returning to system")
        check(door.wait_exit() == 0, "exit status 0")
        caller.wait_raw(TelnetBbs.AFTER_DOOR)
        check(caller.log == [], f"the door repeated no negotiation of the BBS: {caller.log}")
        before_bbs = caller.screen.raw[:caller.screen.raw.find(TelnetBbs.AFTER_DOOR)]
        check(before_bbs.rstrip().endswith(b"Returning to system, Please wait..."),
              "the door's last words arrived before the BBS took the line back")


def test_telnet_program_echoes_once_and_hang_up_ends_the_door():
    with catalog_store() as store, TelnetBbs(store) as bbs:
        caller = ProgramCaller(bbs.port)
        try:
            door = bbs.wait_door(caller)
            caller.wait_for("Press (Enter) to continue")
            caller.send("\r")
            row, _ = caller.wait_for("Enter Selection - ")
            caller.send("9")
            caller.wait_for("Enter Selection - 9")
            caller.pump(0.5)
            line = caller.screen.row(row)
            check(line.rstrip().endswith("Enter Selection - 9"), f"the key is echoed once: {line!r}")
            caller.send("\x08")
            caller.pump(0.3)
            check(caller.screen.row(row).rstrip().endswith("Enter Selection -"), "and erased once")
            drop_before = store.read("DOOR32.SYS")
            hung_up = time.monotonic()
            caller.close()
            status = door.wait_exit(10)
            took = time.monotonic() - hung_up
            check(status == 0, f"exit status 0 after the hang-up, not {status}")
            check(took < 1.0, f"the door ended {took:.2f} s after the hang-up")
            check(store.read("DOOR32.SYS") == drop_before, "the drop file is left as the BBS wrote it")
        finally:
            caller.close()


def test_flow_control_and_drain_on_the_socket():
    """Ctrl-S holds the output, Ctrl-K stops a listing with little in flight,
    and everything the door wrote is out before the BBS has the line back."""
    with Store() as store, TelnetBbs(store, args=("listing", "200000", "{drop}"), program="door_probe") as bbs:
        caller = TelnetlibCaller(bbs.port, receive_buffer=4096)
        door = bbs.wait_door(caller)
        caller.wait_raw(b"READY")
        caller.send("\r")
        caller.wait_raw(b"Line 000300")
        sent_at = len(caller.screen.raw)
        caller.send("\x0b")
        caller.wait_raw(b"STOPPED AT", timeout=20)
        after = bytes(caller.screen.raw[sent_at:])
        check(after.count(b"Line ") < 300, f"{after.count(b'Line ')} lines arrived after Ctrl-K")
        check(door.wait_exit() == 0, "exit status 0")
    with Store() as store, TelnetBbs(store, args=("flood", "3000", "{drop}"), program="door_probe") as bbs:
        caller = TelnetlibCaller(bbs.port, receive_buffer=4096)
        door = bbs.wait_door(caller)
        caller.wait_raw(b"READY")
        caller.send("\r")
        caller.wait_raw(b"Line 000200")
        caller.send("\x13")
        caller.pump(1.5)  # what was already on its way arrives
        held = caller.quiet(1.0)
        check(held == 0, f"nothing arrives while paused ({held} bytes did)")
        caller.send("x")
        caller.wait_raw(b"DONE", timeout=20)
        caller.send("ok\r")
        caller.wait_raw(TelnetBbs.AFTER_DOOR)
        raw = bytes(caller.screen.raw)
        check(b"GOT [OK]" in raw, "the resuming key is not input")
        check(raw.count(b"of the flood") == 3000, f"all 3000 lines arrived ({raw.count(b'of the flood')})")
        check(raw.find(b"Returning to system") < raw.find(TelnetBbs.AFTER_DOOR), "drained before the BBS's line")
        check(door.wait_exit() == 0, "exit status 0")


def test_hostile_telnet_streams_are_cleaned():
    """Truncated commands, a subnegotiation longer than any buffer, a flood of
    option requests and of 0xFF bytes: the call goes on and nothing loops."""
    with catalog_store() as store, TelnetBbs(store) as bbs:
        caller = TelnetlibCaller(bbs.port)
        door = bbs.wait_door(caller)
        caller.wait_for("Press (Enter) to continue")
        caller.answer("", "Enter Selection - ")
        answered = len(caller.screen.raw)
        caller.mark_handover()
        caller.send_raw(bytes([IAC, SB, 24]) + b"x" * 30000 + bytes([IAC, SE]))
        caller.send_raw(bytes([IAC, DO, 200]) * 5000)
        caller.send_raw(bytes([IAC]))  # cut short here,
        time.sleep(0.2)
        caller.send_raw(bytes([241]))  # ended by a NOP in the next packet
        caller.send_raw(bytes([IAC, IAC]) * 20 + b"\r")
        caller.wait_for("Enter Selection - ")
        caller.pump(0.5)
        caller.send("8\r")
        caller.wait_for("Returning to system")
        check(door.wait_exit() == 0, "the call went on to its end")
        refusals = caller.log.count(("WONT", 200))
        check(0 < refusals <= 5000, f"at most one refusal a request, no loop ({refusals} for 5000)")
        check(len(caller.log) == refusals, f"and nothing else: {set(caller.log)}")
        check(b"xxxx" not in caller.screen.raw[answered:], "no subnegotiation bytes were taken as keys")


def probe_start_code(store, drop, pass_fds=()):
    """door_probe on the DOOR32.SYS bytes `drop`: (status, door_start's code)."""
    store.write("DOOR32.SYS", drop)
    result = subprocess.run([os.path.join(QM_BIN, "door_probe"), "flood", "1", store.path("DOOR32.SYS")],
                            cwd=store.dir, pass_fds=pass_fds, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=door_env(), timeout=20)
    err = result.stderr.decode(errors="replace")
    code = int(err.split("door_start ")[1].split()[0]) if "door_start " in err else None
    return result.returncode, code


def test_bad_door32_files_and_their_codes():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    reader, writer = os.pipe()
    cases = [
        ("ten lines", door32_sys(lines=10), (), 2),
        ("one byte", b"2", (), 2),
        ("comm type 5", door32_sys(comm="5"), (), 2),
        ("a handle that is no number", door32_sys(handle="sock"), (), 7),
        ("a handle not open", door32_sys(handle="250"), (), 8),
        ("a handle that is a pipe", door32_sys(handle=str(reader)), (reader,), 8),
        ("a listening socket", door32_sys(handle=str(listener.fileno())), (listener.fileno(),), 8),
    ]
    try:
        with Store() as store:
            for what, drop, fds, code in cases:
                got = probe_start_code(store, drop, fds)
                check(got == (1, code), f"{what}: door_start {got[1]} and status {got[0]}, not {code} and 1")
            # The store itself ends with status 1.
            store.write_config()
            store.write("DOOR32.SYS", door32_sys(handle=str(listener.fileno())))
            result = subprocess.run([os.path.join(QM_BIN, "qmart"), "DOOR32.SYS"], cwd=store.dir,
                                    pass_fds=(listener.fileno(),), stdin=subprocess.DEVNULL, capture_output=True,
                                    env=door_env(), timeout=20)
            check(result.returncode == 1, f"qmart ends with status 1, not {result.returncode}")
    finally:
        listener.close()
        os.close(reader)
        os.close(writer)


run_tests(test_title_menu_browse_and_search_through_telnetlib,
          test_telnet_program_echoes_once_and_hang_up_ends_the_door,
          test_flow_control_and_drain_on_the_socket,
          test_hostile_telnet_streams_are_cleaned,
          test_bad_door32_files_and_their_codes)
