"""A store node appends checks while wiredrop packs, uploads and files the
table: afterwards every check is in exactly one place, the uploaded and
archived ZIP or a table still waiting in the QVD directory."""

import os
import subprocess
import sys
import time

import dbfread

import store_fixture
from harness import ModemPeer, Store, check, finish, run_wiredrop

BOARD = ["TXT259", "TXT396", "TXT328", "TXT396", "TXT238", "UPLOAD"]
INITIAL = list(range(1, 21))
APPENDED = list(range(1000, 1060))


def trans_ids_in_order(path):
    """TRANS_ID must count the records of a table from 1, read by dbfread."""
    ids = [int(r["TRANS_ID"]) for r in dbfread.DBF(path, load=True)]
    return ids == list(range(1, len(ids) + 1)), ids


def appends_during_upload(success):
    label = "store node, %s" % ("upload succeeds" if success else "carrier lost")
    store = Store(numbers=INITIAL)
    board = BOARD if success else BOARD[:-1] + [("UPLOAD", {"hangup_after": 1500})]
    peer = ModemPeer(board=board, receive_dir=store.received)
    node = subprocess.Popen([sys.executable, store_fixture.__file__, store.qvd, store.archive, store.merchant,
                             str(APPENDED[0]), str(len(APPENDED)), "0.25"])
    time.sleep(0.5)  # a few checks go in before wiredrop starts
    status, out = run_wiredrop(store, peer)
    node.wait(60)
    check(node.returncode == 0, label + ": store node ran")
    check(status == (0 if success else 1), label + ": exit status %s\n%s" % (status, out))

    found = []
    archived = sorted(os.listdir(store.archive))
    for name in archived:
        table = store.zip_table(os.path.join(store.archive, name))
        check(table is not None, label + ": archive %s holds the table" % name)
        found += store_fixture.check_numbers(table or b"\0" * 32)
    tables = sorted(n for n in os.listdir(store.qvd) if n.upper().endswith(".DBF"))
    for name in tables:
        path = os.path.join(store.qvd, name)
        found += store_fixture.check_numbers(open(path, "rb").read())
        ordered, ids = trans_ids_in_order(path)
        check(ordered, label + ": %s numbered 1.. (%r)" % (name, ids))

    everything = [str(n) for n in INITIAL + APPENDED]
    check(sorted(found, key=int) == sorted(everything, key=int),
          label + ": every check once; missing %r, twice %r" % (
              sorted(set(everything) - set(found)), sorted({n for n in found if found.count(n) > 1})))
    if success:
        check(archived == [store.zip_name], label + ": archived %r" % archived)
        received = os.path.join(store.received, store.zip_name.lower())
        check(os.path.exists(received) and
              open(received, "rb").read() == open(os.path.join(store.archive, store.zip_name), "rb").read(),
              label + ": the board has the archived ZIP")
        check(store.table_name not in tables, label + ": the uploaded table is gone")
        check("Checks recorded during the upload were moved to" in out,
              label + ": checks appended during the upload were carried over\n" + out)
    else:
        check(archived == [], label + ": nothing archived")
        check(tables == [store.table_name], label + ": one table, still there: %r" % tables)
    store.cleanup()


appends_during_upload(success=True)
appends_during_upload(success=False)
finish()
