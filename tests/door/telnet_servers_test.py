"""The door without BBS software, through the example per-connection script
examples/telnet/qmart-telnet-node: behind inetutils' telnetd on its pseudo-
terminal (PORT:STD:0, telnet handled by the server; telnetd started per
connection as inetd would), and behind bare TCP listeners that hand the door
the connection itself (socat, and systemd-socket-activate standing in for a
socket unit with Accept=yes), where the door speaks telnet on its standard
input and output (PORT:TEL:0)."""

import os
import stat

from qmart_harness import QM_BIN, QM_SOURCE, Store, check, run_tests
from telnet_peers import BINARY, ECHO, SGA, Listener, ProgramCaller, TelnetlibCaller

TELNETD = "/usr/sbin/telnetd"


def node_store():
    store = Store()
    store.write_config(title_screen="Y")
    return store


def node_script(store):
    """The example per-connection script, set up for this store: it takes a
    free node, writes the node's DOOR.SYS and runs the door."""
    with open(os.path.join(QM_SOURCE, "examples", "telnet", "qmart-telnet-node")) as f:
        text = f.read()
    text = text.replace("STORE=/srv/bbs/qmart\n", f"STORE='{store.dir}'\n")
    text = text.replace("NODE_DIR=/srv/bbs/qmart-nodes\n", f"NODE_DIR='{store.path('nodes')}'\n")
    text = text.replace("\n/usr/bin/qmart ", f"\n'{os.path.join(QM_BIN, 'qmart')}' ")
    path = store.path("qmart-telnet-node")
    with open(path, "w") as f:
        f.write(text)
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
        script = node_script(store)
        argv = ["systemd-socket-activate", "-l", "127.0.0.1:{port}", "-a", "--inetd", TELNETD, "-h", "-E",
                script]
        with Listener(argv, store.dir) as listener:
            caller = ProgramCaller(listener.port)
            try:
                caller.wait_for("Your name: ")
                caller.send("Ann Lee\r")
                typed_once(caller)
            finally:
                caller.close()
            check(b"Ann Lee\r\n" in store.read("nodes/1/DOOR.SYS"), "the caller's name in the node's DOOR.SYS")


def test_behind_socat_speaking_telnet_itself():
    with node_store() as store:
        script = node_script(store)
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
        script = node_script(store)
        argv = ["systemd-socket-activate", "-l", "127.0.0.1:{port}", "-a", "--inetd", script]
        with Listener(argv, store.dir) as listener:
            caller = TelnetlibCaller(listener.port)
            # A second caller meanwhile gets the next node.
            second = TelnetlibCaller(listener.port)
            second.wait_for("Press (Enter) to continue")
            caller.mark_handover()
            caller.wait_for("Press (Enter) to continue")
            caller.answer("", "Enter Selection - ")
            caller.send("8\r")
            caller.wait_for("Returning to system")
            caller.pump(0.3)
            asked = sorted(caller.log)
            check(asked == sorted([("WILL", ECHO), ("WILL", SGA), ("WILL", BINARY), ("DO", BINARY)]),
                  f"the door's requests: {caller.log}")
            nodes = sorted(os.listdir(store.path("nodes")))
            check({"1", "2"} <= set(nodes), f"two callers, two nodes: {nodes}")
            second.hang_up()


run_tests(test_behind_telnetd_on_standard_io, test_behind_socat_speaking_telnet_itself,
          test_door_asks_for_character_mode_once)
