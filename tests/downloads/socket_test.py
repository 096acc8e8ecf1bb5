"""Downloads on a telnet connection: a test BBS hands the door the caller's
socket (DOOR32.SYS), and the caller's terminal program runs lrzsz's rz behind
its own telnet layer.  The transfer program never sees the socket: the door
relays between it and the connection with the telnet escaping both ways, so
a picture full of 0xFF bytes and a quote arrive byte for byte, and the line is
the door's again afterwards.  A caller who hangs up in the middle of a
transfer ends the program and the call.  Behind a bare TCP listener (socat)
the door speaks telnet itself on standard input and output and relays the
same way."""

import os
import random
import tempfile
import time

from qmart_harness import QM_BIN, run_tests
from telnet_peers import Listener, TelnetBbs, WireCaller
from download_fixture import (ITEM_PROMPT, PICTURE_QUESTION, SELECTION, Item, answer, check, download_store,
                              no_process_left, receive, start_receiver, wait_at)

# Bytes a telnet layer must not touch or must escape: 0xFF alone and in runs
# (IAC IAC on the wire), IAC followed by command bytes, CR NUL and CR LF, and
# ZMODEM's own control bytes, among random ones.
_TRICKY = (b"\xff" * 300 + b"\xff\xfb\x01\xff\xfd\x00\xff\xf0\xff\xfa" + b"\r\0\r\n\r" + b"\x18\x11\x13\x91\x93"
           + b"\xff\xff\r\xff\n")
PICTURE = b"".join(random.Random(14).randbytes(997) + _TRICKY for _ in range(60))
BIG = os.urandom(32 << 20)  # far more than crosses the connection before the caller hangs up
ITEMS = [Item("PARTS", "P-1", "WIDGET", 10.0), Item("PARTS", "P-2", "GADGET", 20.0)]
CHANGES = {1: {"QUANTITY": "9", "GIFNAME": "WIDGET.GIF"}, 2: {"QUANTITY": "9", "GIFNAME": "BIG.GIF"}}


def call(store):
    """The BBS and a caller through it at the main menu."""
    bbs = TelnetBbs(store).__enter__()
    caller = WireCaller(bbs.port)
    door = bbs.wait_door(caller)
    caller.wait_for("Press (Enter) to continue")
    answer(caller, "", "Enter Selection - ")
    return bbs, caller, door


def picture_dialogue(caller, number):
    answer(caller, "D", PICTURE_QUESTION)
    answer(caller, number, SELECTION)


def test_picture_and_quote_by_zmodem_then_the_line_goes_on():
    with download_store(ITEMS, CHANGES, pictures={"WIDGET.GIF": PICTURE}) as store:
        bbs, caller, door = call(store)
        try:
            answer(caller, "1", "M)ain Menu:")
            answer(caller, "1", ITEM_PROMPT)
            picture_dialogue(caller, "1")
            status, got = receive(caller, "1")
            check(status == 0, f"rz ended with {status}")
            check(got == PICTURE, f"the picture arrived as it is ({len(got or b'')} of {len(PICTURE)} bytes)")
            wait_at(caller, 18, 31, "Transfer complete")
            # The line is the door's again: keys are keys (CR LF one Enter).
            caller.wait_for(ITEM_PROMPT)
            answer(caller, "2", "Enter Quantity Desired:")
            answer(caller, "1", "<Return> when completed:")
            answer(caller, "", ITEM_PROMPT)
            answer(caller, "F", "M)ain Menu:")
            answer(caller, "M", "Enter Selection - ")
            caller.send("5\r")
            caller.wait_for(SELECTION)
            status, got = receive(caller, "1")
            check(status == 0, f"rz of the quote ended with {status}")
            check(got == store.read("INV/QTE_3.TXT"), "the quote arrived as the store wrote it (node 3)")
            check(b"FOR MARY SMITH" in got, "the quote is the caller's")
            caller.wait_for("Enter Selection - ")
            caller.send("8\r")
            caller.wait_for("Returning to system")
            check(door.wait_exit() == 0, "the call ends with status 0")
            caller.wait_raw(TelnetBbs.AFTER_DOOR)
        finally:
            bbs.__exit__(None, None, None)


def test_picture_behind_socat_with_the_door_speaking_telnet():
    with download_store(ITEMS, CHANGES, pictures={"WIDGET.GIF": PICTURE}) as store:
        script = store.path("node.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nexec '{os.path.join(QM_BIN, 'qmart')}' DOOR.SYS PORT:TEL:0\n")
        os.chmod(script, 0o755)
        argv = ["socat", "TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr", f"EXEC:{script},nofork"]
        with Listener(argv, store.dir) as listener:
            caller = WireCaller(listener.port)
            caller.wait_for("Press (Enter) to continue")
            answer(caller, "", "Enter Selection - ")
            answer(caller, "1", "M)ain Menu:")
            answer(caller, "1", ITEM_PROMPT)
            picture_dialogue(caller, "1")
            status, got = receive(caller, "1")
            check(status == 0 and got == PICTURE, f"the picture arrived as it is (rz {status})")
            wait_at(caller, 18, 31, "Transfer complete")
            caller.wait_for(ITEM_PROMPT)
            answer(caller, "F", "M)ain Menu:")
            answer(caller, "M", "Enter Selection - ")
            caller.send("8\r")
            check(listener.proc.wait(20) == 0, "the door ended with status 0")


def test_hang_up_in_the_middle_of_a_download():
    with download_store(ITEMS, CHANGES, pictures={"BIG.GIF": BIG}) as store:
        bbs, caller, door = call(store)
        try:
            answer(caller, "1", "M)ain Menu:")
            answer(caller, "1", ITEM_PROMPT)
            picture_dialogue(caller, "2")
            into = tempfile.mkdtemp(prefix="qmart-received-")
            receiver = start_receiver(caller, "1", into)
            end = time.monotonic() + 30
            while not any(os.path.getsize(os.path.join(into, n)) > 0 for n in os.listdir(into)
                          if not n.startswith(".")):
                check(time.monotonic() < end, "rz never began to receive")
                receiver.relay(0.001)
            receiver.kill()
            drop_before = store.read("DOOR32.SYS")
            started = time.monotonic()
            caller.hang_up()
            check(door.wait_exit(20) == 0, "the door ends with status 0")
            check(time.monotonic() - started < 4, "the call ends at once, not after a time-out")
            left = no_process_left(store)
            check(not left, f"nothing of the transfer is left running: {left}")
            check(store.read("DOOR32.SYS") == drop_before, "the drop file is left as the BBS wrote it")
        finally:
            bbs.__exit__(None, None, None)


run_tests(test_picture_and_quote_by_zmodem_then_the_line_goes_on, test_picture_behind_socat_with_the_door_speaking_telnet,
          test_hang_up_in_the_middle_of_a_download)
