"""wiredrop end to end when the call goes wrong: a busy line, Escape while
dialling, a refused login, carrier lost during the login and during the
transfer.  Each ends with exit 1 and every check still in the table."""

import os
import time

from harness import ModemPeer, Store, check, finish, run_wiredrop

FAILURE_TEXTS = ["  - Database file exists!", "  - Upload of Database UNSUCCESSFUL!!!",
                 "  - Removed ZIP file, Database file not moved.", "Completed - Logging Off",
                 "Thanks for using WireDrop!!!"]
TO_UPLOAD = ["TXT259", "TXT396", "TXT328", "TXT396", "TXT238"]


def check_logged(store, label, why):
    """The failure and its reason are in the system log."""
    line = store.log.wait_for("upload of %s failed: %s" % (store.table_name, why), timeout=2)
    check(line is not None and line.level == "err" and line.text.endswith(
        "; its checks stay in the table for the next run"), "%s: logged: %r" % (label, store.log.all()))


def busy_three_times():
    store = Store()
    peer = ModemPeer(dial_results=["BUSY", "BUSY", "BUSY"])
    status, out = run_wiredrop(store, peer, attempts=3)
    check(status == 1, "busy: exit 1, got %s" % status)
    dials = [c for c in peer.commands if c.startswith("ATDT")]
    check(dials == ["ATDT 555-0100"] * 3, "busy: three dial commands, got %r" % peer.commands)
    counts = [out.find("BUSY, Will Attempt %d more time(s)" % n) for n in (2, 1, 0)]
    check(all(c >= 0 for c in counts) and counts == sorted(counts), "busy: counts down 2, 1, 0\n" + out)
    store.assert_failed_run("busy")
    check_logged(store, "busy", "no connection after 3 dialling attempts")
    store.cleanup()


def escape_while_dialling():
    store = Store()
    peer = ModemPeer(dial_results=["SILENT"])

    def press_escape(child):
        child.expect("Press ESC to cancel")
        deadline = time.monotonic() + 10
        while not any(c.startswith("ATDT") for c in peer.commands) and time.monotonic() < deadline:
            time.sleep(0.05)
        child.send("\x1b")

    status, out = run_wiredrop(store, peer, attempts=5, interact=press_escape, timeout=30)
    check(status == 1, "escape: exit 1, got %s" % status)
    for text in FAILURE_TEXTS:
        check(text in out, "escape: shows %r" % text)
    check(len([c for c in peer.commands if c.startswith("ATDT")]) == 1, "escape: dialled once")
    store.assert_failed_run("escape")
    check_logged(store, "escape", "Escape was pressed")
    store.cleanup()


def refused_login():
    store = Store()
    peer = ModemPeer(board=["TXT387", "TXT10"])
    status, out = run_wiredrop(store, peer)
    check(status == 1, "TXT10: exit 1, got %s" % status)
    check("Unsuccessful login!" in out, "TXT10: says so\n" + out)
    check("Performing Login Procedure" not in out, "TXT10: no login line sent")
    store.assert_failed_run("TXT10")
    check_logged(store, "TXT10", "the login failed: the board refused it (TXT10)")
    store.cleanup()


def carrier_lost_during_login():
    store = Store()
    peer = ModemPeer(board=["TXT387", "TXT149", "HANGUP"])
    status, out = run_wiredrop(store, peer)
    check(status == 1, "hang-up in login: exit 1, got %s" % status)
    for text in FAILURE_TEXTS:
        check(text in out, "hang-up in login: shows %r" % text)
    store.assert_failed_run("hang-up in login")
    check_logged(store, "hang-up in login", "the line lost carrier")
    store.cleanup()


def carrier_lost_during_transfer():
    # Enough checks that the ZIP takes several ZMODEM blocks.
    store = Store(numbers=range(100000, 100000 + 600))
    peer = ModemPeer(board=TO_UPLOAD + [("UPLOAD", {"hangup_after": 2600})], receive_dir=store.received)

    zip_sizes = []

    def watch(child):
        child.expect("Uploading Database")
        zip_path = os.path.join(store.qvd, store.zip_name)
        if os.path.exists(zip_path):
            zip_sizes.append(os.path.getsize(zip_path))

    status, out = run_wiredrop(store, peer, interact=watch)
    check(zip_sizes and zip_sizes[0] > 3500, "hang-up in transfer: ZIP big enough (%r)" % zip_sizes)
    check(status == 1, "hang-up in transfer: exit 1, got %s" % status)
    check("Attempt 1 failed!, (2) more attempts." in out, "hang-up in transfer: attempt reported\n" + out)
    for text in FAILURE_TEXTS:
        check(text in out, "hang-up in transfer: shows %r" % text)
    store.assert_failed_run("hang-up in transfer")
    check_logged(store, "hang-up in transfer", "")
    store.cleanup()


busy_three_times()
escape_while_dialling()
refused_login()
carrier_lost_during_login()
carrier_lost_during_transfer()
finish()
