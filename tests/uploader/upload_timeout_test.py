"""wiredrop's waits and how they end: a board that never identifies itself,
one that falls silent after it did (time runs five times faster under
faketime, so the 180-tick waits pass in seconds), a key pressed while the
modem dials, and SIGTERM in the middle of the login."""

import time

from harness import ModemPeer, Store, check, finish, run_wiredrop

SPEEDUP = 5


def timed_run(label, peer, store):
    started = time.monotonic()
    status, out = run_wiredrop(store, peer, speedup=SPEEDUP, timeout=60)
    elapsed = (time.monotonic() - started) * SPEEDUP
    check(status == 1, label + ": exit 1, got %s\n%s" % (status, out))
    return out, elapsed


def never_identifies():
    store = Store()
    peer = ModemPeer(ident=None)
    out, elapsed = timed_run("no identification", peer, store)
    check("Unsuccessful login!" in out, "no identification: says so\n" + out)
    check(peer.received.count(b"\x1b[0t") == 2, "no identification: asked twice")
    # Two waits of 180 ticks (about 20 s of program time), not more.
    check(elapsed < 60, "no identification: gave up in time (%.0f s)" % elapsed)
    check(open(store.table_path, "rb").read() == store.table_bytes, "no identification: table kept")
    store.cleanup()


def silent_after_identification():
    store = Store()
    peer = ModemPeer(board=["TXT387", "SILENT"])
    out, elapsed = timed_run("silent board", peer, store)
    check("Upload of Database UNSUCCESSFUL!!!" in out, "silent board: failure path\n" + out)
    check(elapsed < 90, "silent board: three quiet passes, then the end (%.0f s)" % elapsed)
    store.assert_failed_run("silent board")
    store.cleanup()


def wait_for(predicate, seconds=10):
    deadline = time.monotonic() + seconds
    while not predicate() and time.monotonic() < deadline:
        time.sleep(0.05)


def key_while_dialling():
    """A key other than Escape ends that attempt's wait and goes to the modem."""
    store = Store()
    peer = ModemPeer(dial_results=["SILENT"])

    def press_key(child):
        wait_for(lambda: any(c.startswith("ATDT") for c in peer.commands))
        child.send("x")

    started = time.monotonic()
    status, out = run_wiredrop(store, peer, attempts=1, interact=press_key, timeout=30)
    check(status == 1, "key while dialling: exit 1, got %s" % status)
    check("Unknown Error, Will Attempt 0 more times" in out, "key while dialling: unknown result\n" + out)
    check(time.monotonic() - started < 20, "key while dialling: the 800-tick wait ended early")
    check(peer.received.endswith(b"x"), "key while dialling: the key went to the modem")
    store.cleanup()


def terminated_during_login():
    """SIGTERM ends the call in order: the failure path, the table kept."""
    store = Store()
    peer = ModemPeer(board=["TXT387", "SILENT"])

    def terminate(child):
        child.expect("PCBoard 15.2x")
        time.sleep(0.5)
        child.kill(15)

    started = time.monotonic()
    status, out = run_wiredrop(store, peer, interact=terminate, timeout=30)
    check(status == 1, "SIGTERM: exit 1, got %s" % status)
    check("Upload of Database UNSUCCESSFUL!!!" in out, "SIGTERM: failure path\n" + out)
    check(time.monotonic() - started < 15, "SIGTERM: ends at once")
    store.assert_failed_run("SIGTERM")
    store.cleanup()


never_identifies()
silent_after_identification()
key_while_dialling()
terminated_during_login()
finish()
