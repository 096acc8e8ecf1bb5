#!/usr/bin/python3
"""Prepares the demonstration store in a directory, as a sysop would:

    examples/prepare_demo_store.py BIN-DIR STORE-DIR

BIN-DIR holds the built programs (qmart-setup, 2qmart).  The settings texts
of examples/config/ become QMART.CNF, CK.DAT and the rule files; 2qmart turns
the sample Ingram Micro price list into the catalog; stock counts and picture
names are set on some items (2qmart leaves QUANTITY and GIFNAME to the sysop)
without touching CATEGORY, so QMART.NDX stays right; the screens, pictures,
templates, instructions, refused-card list and transfer batch files are
copied; INV\\ and CHECKS\\ are made, and a DOOR.SYS for a local session is
written.  Run with Debian's python3 (needs python3-dbf)."""

import os
import shutil
import subprocess
import sys
import tempfile

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))

# Stock the sysop counted on some items, by stock number (PART_NO): the rest
# stay unlimited ("U") as 2qmart leaves them.  Zero-stock items are hidden
# from the lists until they come back.
STOCK = {0: "0", 1: "3", 2: "12", 3: "1", 4: "0", 5: "25", 6: "2", 7: "40", 8: "U"}

# Pictures under PIC\ for the first item of these categories (by CATEGORY).
PICTURES = {
    "MODEMS & FAX": "MODEM.GIF",
    "HARD DRIVES": "DRIVE.GIF",
    "PRINTERS": "PRINTER.GIF",
    "MONITORS": "MONITOR.GIF",
    "CD-ROM DRIVES": "CDROM.GIF",
}

SETTINGS = [
    ("config", "qmart.cnf.txt", "QMART.CNF"),
    ("check", "ck.dat.txt", "CK.DAT"),
    ("handling", "qmart.std.txt", "QMART.STD"),
    ("weight", "qmart.wgt.txt", "QMART.WGT"),
    ("breaks", "qmart.pnt.txt", "QMART.PNT"),
]

DOOR_SYS = [
    "COM0:", "0", "8", "1", "0", "Y", "Y", "Y", "Y", "SYSOP SAM", "HARBOUR TOWN, ME",
    "207 555-0100", "207 555-0199", "", "110", "1", "12-01-26", "7200", "120", "GR", "24",
    "N", "1", "1", "12-31-99", "1", "Z", "10", "20", "0", "9999", "01-01-60", "C:\\BBS",
    "C:\\BBS", "SYSOP SAM", "SAM", "00:00", "Y", "Y", "Y", "7", "0", "12-01-26", "09:00",
    "09:00", "99", "0", "0", "0", "Demonstration", "0", "0",
]


def run(args, cwd, what):
    result = subprocess.run(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    if result.returncode != 0:
        sys.stderr.write(result.stdout.decode(errors="replace"))
        sys.exit(f"prepare_demo_store: {what} failed")


def write_settings(bin_dir, store):
    setup = os.path.join(bin_dir, "qmart-setup")
    for kind, text, record in SETTINGS:
        run([setup, "write", kind, os.path.join(HERE, "config", text), record], store, f"qmart-setup {kind}")


def convert_price_list(bin_dir, store):
    work = tempfile.mkdtemp(prefix="qmart-demo-")
    try:
        for name in ("CATALOG.DBF", "MAJORCAT.DBF"):
            shutil.copy(os.path.join(HERE, "pricelist", name), work)
        run([os.path.join(bin_dir, "2qmart"), "INGRAM", ".25", "MAJORCAT"], work, "2qmart")
        for name in ("QMART.DBF", "QMART.DBT", "QMART.NDX", "QMART.CAT"):
            shutil.move(os.path.join(work, name), os.path.join(store, name))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def set_stock_and_pictures(store):
    table = dbf.Table(os.path.join(store, "QMART.DBF"))
    table.open(dbf.READ_WRITE)
    pictured = set()
    for number, record in enumerate(table):
        category = record.category.strip()
        changes = {}
        if number % 11 in STOCK:
            changes["quantity"] = STOCK[number % 11]
        if category in PICTURES and category not in pictured:
            pictured.add(category)
            changes["gifname"] = PICTURES[category]
            changes["quantity"] = "5"  # pictured items are in stock
        if changes:
            with record:
                for field, value in changes.items():
                    record[field] = value
    table.close()


def copy_store_files(store):
    source = os.path.join(HERE, "store")
    for entry in os.listdir(source):
        path = os.path.join(source, entry)
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(store, entry), dirs_exist_ok=True)
        else:
            shutil.copy2(path, os.path.join(store, entry))
    for folder in ("INV", "CHECKS"):
        os.makedirs(os.path.join(store, folder), exist_ok=True)
    with open(os.path.join(store, "DOOR.SYS"), "wb") as f:
        f.write("".join(line + "\r\n" for line in DOOR_SYS).encode("cp437"))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: prepare_demo_store.py BIN-DIR STORE-DIR")
    bin_dir, store = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(store, exist_ok=True)
    write_settings(bin_dir, store)
    convert_price_list(bin_dir, store)
    set_stock_and_pictures(store)
    copy_store_files(store)
    print(f"The demonstration store is ready in {store}")


if __name__ == "__main__":
    main()
