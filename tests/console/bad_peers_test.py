"""What the console socket gets from peers that are no console, and what the
door finds at the socket's name when it starts: the call must go on
untouched, no other user may watch or type, and a live socket is never
taken from its door."""

import os
import socket
import stat
import time

from console_fixture import store_with
from qmart_harness import Console, Session, check, run_tests, wait_for_socket

NOBODY = 65534


def caller_still_served(s, key):
    """The caller types a menu key and sees it echoed at once."""
    s.send(key)
    s.wait_for("Enter Selection - " + key, timeout=5)
    s.send("\b")
    s.pump(0.1)


def connect(path):
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    peer.connect(path)
    return peer


def message(kind, body=b""):
    return kind + len(body).to_bytes(2, "little") + body


def test_peers_that_are_no_console():
    with store_with(node="3") as st, Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
        s.pass_title()
        path = wait_for_socket(st, "3")
        cases = [
            ("garbage", os.urandom(4096)),
            ("an unknown message", message(b"Z", b"hello")),
            ("a message longer than any a console sends", b"K\xff\xff" + b"x" * 100),
            ("half a greeting", b"H\x02"),
            ("keys before the greeting", message(b"K", b"\x00\x42")),
            ("a greeting, then half a message", message(b"H", b"\x01W") + b"K\x04\x00\x00"),
            ("a greeting twice", message(b"H", b"\x01W") + message(b"H", b"\x01W")),
            ("nothing at all", b""),
        ]
        for what, data in cases:
            peer = connect(path)
            if data:
                peer.sendall(data)
            peer.close()
            caller_still_served(s, "1")
        # Half a greeting and then silence: dropped after a few seconds.
        silent = connect(path)
        silent.sendall(b"H\x02\x00\x01")
        silent.settimeout(10)
        began = time.monotonic()
        check(silent.recv(100) == b"", "a console that never finishes its greeting is dropped")
        check(time.monotonic() - began < 5, "within a few seconds")
        silent.close()
        # Another version of the messages: refused with the reason.
        peer = connect(path)
        peer.sendall(message(b"H", b"\x09W"))
        peer.settimeout(5)
        answer = peer.recv(200)
        check(answer.startswith(b"R") and b"another version" in answer, f"refused: {answer!r}")
        peer.close()
        caller_still_served(s, "2")
        # A real console still attaches and works.
        with Console(st, ["3"], session=s) as c:
            c.wait_for("ALT-H=Help", row=25)
            c.send("Alt-H")
            c.wait_for("N=Next", row=24)
        s.send("8\r")
        check(s.wait_exit() == 0, "the call ends as usual")


def test_thousands_of_connections():
    with store_with(node="4") as st, Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
        s.pass_title()
        path = wait_for_socket(st, "4")
        peers, refused = [], 0
        for _ in range(2000):
            peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            peer.setblocking(False)
            try:
                peer.connect(path)
                peers.append(peer)
            except (BlockingIOError, ConnectionRefusedError):
                refused += 1
                peer.close()
            if len(peers) % 200 == 0:
                s.pump(0.001)
        caller_still_served(s, "5")
        for peer in peers:
            peer.close()
        caller_still_served(s, "6")
        with Console(st, ["4"], session=s) as c:
            c.wait_for("ALT-H=Help", row=25, timeout=10)
        s.send("8\r")
        check(s.wait_exit() == 0, "the call ends as usual")


def test_what_the_door_finds_at_the_name():
    # A socket left by a door that died is replaced.
    with store_with(node="5") as st:
        stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        stale.bind(st.path("qmart-console-5.sock"))
        stale.close()
        with Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
            s.pass_title()
            with Console(st, ["5"], session=s) as c:
                c.wait_for("ALT-H=Help", row=25)
            s.send("8\r")
            check(s.wait_exit() == 0, "exit status 0")
    # A live one (another door of the same node) is left to its owner, and so
    # is a file of that name that is no socket; the call goes on without a
    # console.
    with store_with(node="6") as st:
        live = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        live.bind(st.path("qmart-console-6.sock"))
        live.listen(4)
        before = os.stat(st.path("qmart-console-6.sock")).st_ino
        with Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
            s.pass_title()
            caller_still_served(s, "1")
            check(os.stat(st.path("qmart-console-6.sock")).st_ino == before, "the live socket is not taken")
            s.send("8\r")
            check(s.wait_exit() == 0, "exit status 0")
        check(os.stat(st.path("qmart-console-6.sock")).st_ino == before, "nor removed at the end")
        live.close()
    with store_with(node="7") as st:
        st.write("qmart-console-7.sock", "the sysop's notes\n")
        with Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
            s.pass_title()
            s.send("8\r")
            check(s.wait_exit() == 0, "exit status 0")
        check(st.read("qmart-console-7.sock") == b"the sysop's notes\r\n", "a file of that name is left alone")


def test_no_other_user_watches():
    with store_with(node="8") as st, Session(st, ["DOOR.SYS", "PORT:STD:0"]) as s:
        os.chmod(st.dir, 0o755)  # a store directory others can read
        s.pass_title()
        path = wait_for_socket(st, "8")
        mode = stat.S_IMODE(os.stat(path).st_mode)
        check(mode == 0o600, f"the socket is the owner's alone: {oct(mode)}")
        if os.geteuid() != 0:
            print("(not root: the other user's side is not tried)")
        else:
            with Console(st, ["8"], user=NOBODY) as c:
                check(c.wait_exit() == 1, "another user's console is refused")
                check("not allowed" in c.output(), c.output())
            # Even with the socket opened to everybody, the door serves no
            # process of another user.
            os.chmod(path, 0o666)
            with Console(st, ["8"], user=NOBODY) as c:
                status = c.wait_exit()
                check(status == 1 and "ALT-H=Help" not in c.screen.text(), f"served nothing (status {status})")
            os.chmod(path, 0o600)
        caller_still_served(s, "3")
        s.send("8\r")
        check(s.wait_exit() == 0, "exit status 0")


run_tests(test_peers_that_are_no_console, test_thousands_of_connections, test_what_the_door_finds_at_the_name,
          test_no_other_user_watches)
