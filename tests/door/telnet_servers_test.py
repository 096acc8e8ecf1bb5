"""The door without BBS software: behind inetutils' telnetd on its pseudo-
terminal (PORT:STD:0, telnet handled by the server), and behind bare TCP
listeners that hand it the connection itself (socat, and
systemd-socket-activate standing in for a socket unit with Accept=yes), where
the door speaks telnet on its standard input and output (PORT:TEL:0)."""

import os
import stat

from qmart_harness import QM_BIN, Store, check, door_sys, run_tests
from telnet_peers import BINARY, DO, ECHO, SGA, WILL, Listener, ProgramCaller, TelnetlibCaller

TELNETD = "/usr/sbin/telnetd"


def node_store():
    store = Store()
    store.write_config(title_screen="Y")
    store.write("DOOR.SYS", door_sys(com="COM1:", node="4"))
    return store


def node_script(store, port_option):
    """The per-connection command: the door in the store's directory."""
    path = store.path("node.sh")
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\ncd '{store.dir}' && exec '{os.path.join(QM_BIN, 'qmart')}' DOOR.SYS {port_option}\n")
    os.chmod(path, stat.S_IRWXU)
    return path


def typed_once(caller):
    """At the menu prompt a key shows once: no echo by the client as well."""
    caller.wait_for("Press (Enter) to continue")
    caller.send("\r")
    row, _ = caller.wait_for("Enter Selection - ")
    caller.send("9")
    caller.wait_for("Enter Selection - 9")
    caller.pump(0.5)
    line = caller.screen.row(row).rstrip()
    check(line.endswith("Enter Selection - 9"), f"the key is echoed once: {line!r}")
    caller.send("\x08")
    caller.pump(0.3)
    caller.send("8\r")
    caller.wait_for("Returning to system")


def test_behind_telnetd_on_standard_io():
    with node_store() as store:
        script = node_script(store, "PORT:STD:0")
        argv = ["socat", "TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr", f"EXEC:{TELNETD} -h -E {script},nofork"]
        with Listener(argv, store.dir) as listener:
            caller = ProgramCaller(listener.port)
            try:
                typed_once(caller)
            finally:
                caller.close()


def test_behind_socat_speaking_telnet_itself():
    with node_store() as store:
        script = node_script(store, "PORT:TEL:0")  # socat would split a command at its colons
        argv = ["socat", "TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr", f"EXEC:{script},nofork"]
        with Listener(argv, store.dir) as listener:
            caller = ProgramCaller(listener.port)
            try:
                typed_once(caller)
            finally:
                caller.close()
            check(listener.proc.wait(10) == 0, "the door ended with status 0")


def test_door_asks_for_character_mode_once():
    """Behind a bare listener the door negotiates: each request once, and
    none again after the client agreed."""
    with node_store() as store:
        qmart = os.path.join(QM_BIN, "qmart")
        argv = ["systemd-socket-activate", "-l", "127.0.0.1:{port}", "-a", "--inetd", qmart, "DOOR.SYS", "PORT:TEL:0"]
        with Listener(argv, store.dir) as listener:
            caller = TelnetlibCaller(listener.port)
            caller.mark_handover()
            caller.wait_for("Press (Enter) to continue")
            caller.answer("", "Enter Selection - ")
            caller.send("8\r")
            caller.wait_for("Returning to system")
            caller.pump(0.3)
            asked = sorted(caller.log)
            check(asked == sorted([("WILL", ECHO), ("WILL", SGA), ("WILL", BINARY), ("DO", BINARY)]),
                  f"the door's requests: {caller.log}")


run_tests(test_behind_telnetd_on_standard_io, test_behind_socat_speaking_telnet_itself,
          test_door_asks_for_character_mode_once)
