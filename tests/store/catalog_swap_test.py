"""A new catalog put into a store while a caller browses it (2qmart
--install): the caller's call goes on with the catalog it started with,
a call that starts afterwards sees the new one.  A catalog whose parts do
not belong together is refused by the install and named on the sysop's
screen by qmart."""

import os
import shutil
import subprocess
import tempfile

from qmart_harness import QM_BIN, Session, check, door_sys, run_tests
from store_fixture import Item, answer, convert, enter, make_store, settle

TWOQMART = os.path.join(QM_BIN, "2qmart")
OLD = [Item("OLD CABLES", "OC-1", "OLD CABLE ONE", 5.0), Item("OLD MODEMS", "OM-1", "OLD MODEM ONE", 99.0)]
NEW = [Item("NEW DISKS", "ND-1", "NEW DISK ONE", 120.0), Item("NEW MODEMS", "NM-1", "NEW MODEM ONE", 150.0),
       Item("NEW PRINTERS", "NP-1", "NEW PRINTER ONE", 300.0)]


class Workshop:
    """The sysop's directory where 2qmart builds a catalog from a price list."""

    def __init__(self, items):
        self.dir = tempfile.mkdtemp(prefix="qm-workshop-")
        convert(self, items)

    def install(self, store_dir):
        done = subprocess.run([TWOQMART, "--install", store_dir], cwd=self.dir, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        return done.returncode, done.stdout

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)


def catalog_files(directory):
    return {n: open(os.path.join(directory, n), "rb").read() for n in ("QMART.DBF", "QMART.DBT", "QMART.NDX",
                                                                         "QMART.CAT")}


def test_install_while_a_caller_browses():
    with make_store(OLD) as store, Workshop(NEW) as shop:
        store.write("NODE2/DOOR.SYS", door_sys(node="2"))  # the second node's drop file
        with enter(store) as first:
            answer(first, "1", "M)ain Menu:")
            check(first.screen.find("OLD MODEMS") is not None, "the first caller sees the old categories")
            status, out = shop.install(store.dir)
            check(status == 0, f"the install ends with 0: {out!r}")
            check(b"QMART.DBF, QMART.DBT, QMART.NDX and QMART.CAT were moved in together" in out, f"says so: {out!r}")
            check(catalog_files(store.dir) == catalog_files(shop.dir), "the store holds the new catalog")
            check(not [n for n in os.listdir(store.dir) if n.startswith("QMART.new") or n == "QMART.SET"],
                  "nothing of the move is left in the store")
            # The first call goes on with its own catalog: its categories, items and prices.
            answer(first, "2", "OLD MODEM ONE")
            settle(first)
            check(first.screen.find("NEW MODEM ONE") is None, "the first caller's list is the old catalog's")
            with Session(store, ["NODE2/DOOR.SYS", "PORT:STD:0"]) as second:
                second.pass_title()
                answer(second, "1", "M)ain Menu:")
                for name in ("NEW DISKS", "NEW MODEMS", "NEW PRINTERS"):
                    check(second.screen.find(name) is not None, f"a new call sees {name}")
                check(second.screen.find("OLD MODEMS") is None, "a new call sees nothing of the old catalog")
                answer(second, "2", "NEW MODEM ONE")


def test_install_refuses_a_catalog_that_does_not_hold_together():
    def stale_category_list(shop):
        with open(os.path.join(shop.dir, "QMART.CAT"), "ab") as f:
            f.write(b"\r\nGONE           ")
        return b"have no items in the catalog"

    def index_of_another_catalog(shop):
        with Workshop(OLD) as other:
            shutil.copy(os.path.join(other.dir, "QMART.NDX"), os.path.join(shop.dir, "QMART.NDX"))
        return b"QMART.NDX has 2 keys for the 3 records of QMART.DBF"

    def no_category_list(shop):
        os.remove(os.path.join(shop.dir, "QMART.CAT"))
        return b"QMART.CAT is missing"

    for spoil in (stale_category_list, index_of_another_catalog, no_category_list):
        with make_store(OLD) as store, Workshop(NEW) as shop:
            expected = spoil(shop)
            before = catalog_files(store.dir)
            status, out = shop.install(store.dir)
            check(status == 255, f"{spoil.__name__}: exit 255, got {status}: {out!r}")
            check(expected in out and b"...Exiting..." in out, f"{spoil.__name__}: says why: {out!r}")
            check(catalog_files(store.dir) == before, f"{spoil.__name__}: the store's catalog is untouched")
    with Workshop(NEW) as shop:
        status, out = shop.install(os.path.join(shop.dir, "no-such-store"))
        check(status == 255 and b"does not exist" in out, f"a missing store: {status} {out!r}")


def test_a_catalog_in_pieces_is_named_on_the_sysop_screen():
    with make_store(OLD) as store:
        with open(store.path("QMART.CAT"), "ab") as f:
            f.write(b"\r\nGONE           ")
        with Session(store, ["DOOR.SYS"], line="tty") as s:
            s.wait_for("Catalog problem: 1 of the 3 categories in QMART.CAT", term=s.local, timeout=20)
            check(s.local.find('(the first is "GONE")') is not None, "names the category:\n" + s.local.text())
            s.pass_title(timeout=20)
            check(s.screen.find("Catalog problem") is None, "the caller is not told")


run_tests(test_install_while_a_caller_browses, test_install_refuses_a_catalog_that_does_not_hold_together,
          test_a_catalog_in_pieces_is_named_on_the_sysop_screen)
