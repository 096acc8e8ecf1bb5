"""wiredrop's upload step when the transfer does not end in an archived ZIP:
a receiver that skips the file three times, a board that refuses the upload
("TXT87"), and an upload that went through but cannot be archived."""

import os

from harness import ModemPeer, Store, check, finish, run_wiredrop

TO_UPLOAD = ["TXT259", "TXT396", "TXT328", "TXT396", "TXT238"]


def receiver_skips():
    store = Store()
    # rz skips a file it cannot write (a directory has its name); the board
    # keeps restarting the receiver.
    os.mkdir(os.path.join(store.received, store.zip_name.lower()))
    peer = ModemPeer(board=TO_UPLOAD + ["UPLOAD"] * 3, receive_dir=store.received)
    status, out = run_wiredrop(store, peer)
    check(status == 1, "skipped: exit 1, got %s" % status)
    for attempt, left in ((1, 2), (2, 1), (3, 0)):
        text = "  - Attempt %d failed!, (%d) more attempts." % (attempt, left)
        check(text in out, "skipped: shows %r\n%s" % (text, out))
    check("Upload of Database UNSUCCESSFUL!!!" in out, "skipped: failure path")
    store.assert_failed_run("skipped")
    store.cleanup()


def upload_refused():
    store = Store()
    peer = ModemPeer(board=TO_UPLOAD[:3] + ["TXT87"], receive_dir=store.received)
    status, out = run_wiredrop(store, peer)
    check(status == 1, "TXT87: exit 1, got %s" % status)
    check("Upload of Database UNSUCCESSFUL!!!" in out, "TXT87: failure path\n" + out)
    check(not any(a.startswith(b"U ") for _, a in peer.answers), "TXT87: no upload command")
    store.assert_failed_run("TXT87")
    store.cleanup()


def archive_unwritable():
    store = Store(archive_directory="/nonexistent/archive")
    peer = ModemPeer(board=TO_UPLOAD + ["UPLOAD"], receive_dir=store.received)
    status, out = run_wiredrop(store, peer)
    check(peer.rz_status == 0, "no archive: the board got the file")
    check(status == 1, "no archive: exit 1, got %s" % status)
    check("  - Upload of Database Successful" in out, "no archive: upload reported\n" + out)
    check("Could not copy the ZIP file to the archive directory" in out, "no archive: says so")
    check("Moved Database file to Archive" not in out, "no archive: no false claim")
    check(open(store.table_path, "rb").read() == store.table_bytes, "no archive: table kept")
    check(os.path.exists(os.path.join(store.qvd, store.zip_name[:-4] + ".SNT")),
          "no archive: the batch is marked as sent, so the next run does not send it again")
    store.cleanup()


receiver_skips()
upload_refused()
archive_unwritable()
finish()
