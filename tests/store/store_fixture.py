"""Scratch stores with a real catalog for the store's end-to-end tests.

The catalog is made the way a sysop makes it: an Infotel price list written
with python3-dbf is converted by the real 2qmart; stock counts, picture names
and longer descriptions are then set on chosen records with python3-dbf, which
leaves CATEGORY (and so QMART.NDX) alone."""

import os
import subprocess

import dbf

from qmart_harness import QM_BIN, Session, Store, check, door_sys

PRICES_LAYOUT = "PRMNAM C(25); PRIITM C(20); PRDESC C(31); PREDES C(31); PRLSPR N(14,2)"

# Screens kept small so that positions on the caller's screen are the store's.
CATSCR = "@X0BCATEGORIES@X07\n"
LSTSCR = "@X0BITEM LIST@X07\n"


class Item:
    """One price-list line: category (the Infotel vendor name), stock number,
    description, second description (gives a memo) and price."""

    def __init__(self, category, stockno, desc, price=10.0, desc2=""):
        self.category, self.stockno, self.desc, self.price, self.desc2 = category, stockno, desc, price, desc2


def convert(store, items, markup=".25"):
    """Writes PRICES.DBF and runs 2qmart INFOTEL in the store's directory."""
    path = os.path.join(store.dir, "PRICES.DBF")
    table = dbf.Table(path, PRICES_LAYOUT, dbf_type="db3")
    table.open(dbf.READ_WRITE)
    for item in items:
        table.append((item.category, item.stockno, item.desc, item.desc2, item.price))
    table.close()
    result = subprocess.run([os.path.join(QM_BIN, "2qmart"), "INFOTEL", markup], cwd=store.dir,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=120)
    check(result.returncode == 0, f"2qmart failed: {result.stdout[-500:]!r}")
    os.remove(path)


def adjust(store, changes):
    """Sets fields of catalog records: {record number: {"QUANTITY": "5", ...}}.
    A "DBTEXT" value replaces the record's memo."""
    table = dbf.Table(os.path.join(store.dir, "QMART.DBF"))
    table.open(dbf.READ_WRITE)
    for number, fields in changes.items():
        with table[number - 1] as record:
            for name, value in fields.items():
                record[name.lower()] = value
    table.close()


def make_store(items, changes=None, title="Y", screens=True):
    """A store with QMART.CNF, DOOR.SYS, small screens and a converted catalog."""
    store = Store()
    store.write_config(title_screen=title)
    store.write("DOOR.SYS", door_sys())
    if screens:
        store.write("SCR/CATSCR", CATSCR)
        store.write("SCR/LSTSCR", LSTSCR)
        store.write("SCR/MAINSCR", "@X0BMAIN MENU@X07\n")
        store.write("SCR/viewscr", "@X0BYOUR CART@X07\n")
        store.write("SCR/editscr", "@X0BEDIT CART@X07\n")
    if items:
        convert(store, items)
    if changes:
        adjust(store, changes)
    return store


def categories(n, items_each=1):
    """Items in n categories named CAT 001 ... in index order."""
    out = []
    for c in range(1, n + 1):
        for i in range(items_each):
            out.append(Item(f"CAT {c:03d}", f"S{c:03d}-{i:02d}", f"ITEM {i + 1} OF CAT {c:03d}"))
    return out


def enter(store, timeout=15):
    """A caller on PORT:STD:0 at the main menu."""
    s = Session(store, ["DOOR.SYS", "PORT:STD:0"])
    s.pass_title(timeout)
    return s


def answer(s, text, wait_for, timeout=10):
    """Types a line and waits for text on the screen."""
    s.send(text + "\r")
    return s.wait_for(wait_for, timeout)


def settle(s, seconds=0.3):
    """Reads until the screen stops changing for a moment."""
    while s.quiet(seconds):
        pass
