"""The demonstration store as the README's first command prepares it: the
preparation script on the real programs, then a local session at the sysop's
terminal that browses a category with its picture, reads a description,
marks an item and views the cart."""

import os
import shutil
import subprocess
import tempfile

import dbfread

from qmart_harness import QM_BIN, QM_SOURCE, Session, check, run_tests
from store_fixture import answer, settle


class Prepared:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qmart-demo-")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)


def test_prepared_store_works():
    with Prepared() as store:
        script = os.path.join(QM_SOURCE, "examples", "prepare_demo_store.py")
        result = subprocess.run(["/usr/bin/python3", script, QM_BIN, store.dir], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=120)
        check(result.returncode == 0, f"preparation failed: {result.stdout[-800:]!r}")
        for name in ("QMART.CNF", "CK.DAT", "QMART.DBF", "QMART.NDX", "QMART.CAT", "DOOR.SYS", "qmart.ins",
                     "INVOICE.TPL", "ARCHIVE.TPL", "trashcan", "QSZ.BAT", "SCR/MAINSCR", "PIC/MONITOR.GIF"):
            check(os.path.exists(os.path.join(store.dir, name)), f"{name} is in the store")
        check(os.path.isdir(os.path.join(store.dir, "CHECKS")) and os.path.isdir(os.path.join(store.dir, "INV")),
              "CHECKS and INV are made")
        records = list(dbfread.DBF(os.path.join(store.dir, "QMART.DBF")))
        stock = [r["QUANTITY"].strip() for r in records]
        check(len(records) > 200 and stock.count("0") > 5 and stock.count("U") > 50 and
              any(s.isdigit() and int(s) > 0 for s in stock), "some items counted, some unlimited, some out")
        check(sum(1 for r in records if r["GIFNAME"].strip()) == 5, "five items have pictures")
        for r in records:
            name = r["GIFNAME"].strip()
            check(not name or os.path.isfile(os.path.join(store.dir, "PIC", name)), f"{name} is in PIC/")
        for name in ("QSZ.BAT", "QYZ.BAT", "QXZ.BAT"):
            check(os.access(os.path.join(store.dir, name), os.X_OK), f"{name} is executable")
        check(sum(1 for r in records if r["CATEGORY"].startswith("*DEL")) == 1, "one withdrawn item")
        cat = open(os.path.join(store.dir, "QMART.CAT"), "rb").read().split(b"\r\n")
        check(len(cat) == 13 and b"*DEL" not in b"".join(cat), "thirteen categories, none withdrawn")
        monitors = [i for i, line in enumerate(cat, 1) if line.startswith(b"MONITORS")][0]

        with Session(store, ["DOOR.SYS"], line="local") as s:
            s.pass_title()
            check(s.screen.find("Q U I L L M A R T") is not None, "the demonstration main menu")
            answer(s, "1", "ain Menu:")
            answer(s, str(monitors), "Press (Enter)")
            check(s.screen.find("Crisp SVGA colour") is not None, "the category picture comes first")
            answer(s, "", "S)tock No.")
            settle(s)
            first = s.screen.row(5)
            check(first.startswith(" 61") and " @ " in first[22:27], f"the pictured monitor heads the list: {first!r}")
            answer(s, "V", "to view?")
            answer(s, "62", "Press (Enter)")
            check(s.screen.find("Extended Description for item number 62") is not None, "a description")
            answer(s, "", "S)tock No.")
            answer(s, "61", "Desired:")
            answer(s, "2", "completed:")
            answer(s, "", "S)tock No.")
            answer(s, "F", "ain Menu:")
            answer(s, "M", "Selection")
            answer(s, "3", "Press (Enter)")
            check(s.screen.find("14IN SVGA COLOR MONITOR") is not None, "the item is in the cart")
            answer(s, "", "Selection")
            s.send("8\r")
            check(s.wait_exit() == 0, "leaves")


if __name__ == "__main__":
    run_tests(test_prepared_store_works)
