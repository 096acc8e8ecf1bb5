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


PRICES_FIELDS = [("PRMNAM", "C", 25, 0), ("PRIITM", "C", 20, 0), ("PRDESC", "C", 31, 0),
                 ("PREDES", "C", 31, 0), ("PRLSPR", "N", 14, 2)]


def write_prices_raw(path, count, record):
    """An Infotel PRICES.DBF of `count` records written directly (python3-dbf
    is too slow for tens of thousands): record(i) gives the field texts."""
    import struct
    record_len = 1 + sum(f[2] for f in PRICES_FIELDS)
    header_len = 32 + 32 * len(PRICES_FIELDS) + 1
    with open(path, "wb") as f:
        f.write(struct.pack("<BBBBIHH20x", 3, 126, 12, 12, count, header_len, record_len))
        for name, kind, length, decimals in PRICES_FIELDS:
            f.write(struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), length, decimals))
        f.write(b"\r")
        chunk = []
        for i in range(count):
            values = record(i)
            data = b" "
            for (name, kind, length, decimals), value in zip(PRICES_FIELDS, values):
                text = (b"%*.*f" % (length, decimals, value)) if kind == "N" else value.encode("cp437")
                data += text[:length].ljust(length)
            chunk.append(data)
        f.write(b"".join(chunk) + b"\x1a")


def big_store(count, record):
    """A store whose catalog of `count` records 2qmart converts from a raw
    price list."""
    store = make_store([])
    write_prices_raw(os.path.join(store.dir, "PRICES.DBF"), count, record)
    result = subprocess.run([os.path.join(QM_BIN, "2qmart"), "INFOTEL", ".25"], cwd=store.dir,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=300)
    check(result.returncode == 0, f"2qmart failed: {result.stdout[-500:]!r}")
    os.remove(os.path.join(store.dir, "PRICES.DBF"))
    return store


def plain_record(i):
    """Records of a dozen categories; "NEEDLE" only in the last one."""
    desc = "NEEDLE IN THE HAYSTACK" if i == -1 else f"PART NUMBER {i:05d} WIDGET"
    return (f"GROUP {i % 12:02d}", f"P{i:06d}", desc, "", 10.0 + i % 100)


def wait_raw_now(s, data, timeout=30, start=0):
    """Like Session.wait_raw, but reacts within a millisecond (the harness
    reads in 50 ms steps, and the terminal emulator is slow): the bytes go to
    the screen only once `data` has come."""
    import select
    import time
    if s.screen.raw.find(data, start) >= 0:
        return True
    end = time.monotonic() + timeout
    fd = s.child.child_fd
    got = bytearray()
    found = False
    while time.monotonic() < end and not found:
        ready, _, _ = select.select([fd], [], [], 0.001)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
            found = (bytes(s.screen.raw[start:]) + got).find(data) >= 0
    s.screen.feed(bytes(got))
    return found
