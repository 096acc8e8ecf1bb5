"""2qmart starting a catalog over, killed at every step that changes a file
(strace's fault injection): the store's directory always holds the old
catalog or the new one, all four files of one of them, never a mixture.  A
kill after the new set is committed leaves QMART.SET, which the next call
to start moves in before it opens anything: that call sees the new catalog.
A staging directory a killed run leaves is removed by the next run.  The
old and the new catalog are checked with independent readers (dbfread,
Perl XBase's index_dump)."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from converter_harness import PROGRAM, index_walk, make_table  # noqa: E402
from crash_points import file_changing_calls, run_killed_at  # noqa: E402
from qmart_harness import Session, Store, TestFailure, door_sys  # noqa: E402

import dbfread  # noqa: E402

CATALOG = ("QMART.DBF", "QMART.DBT", "QMART.NDX", "QMART.CAT")
OLD_ITEMS = [("OLD VENDOR", "OLD-%d" % i, "OLD ITEM %d" % i, "SECOND LINE %d" % i if i % 2 else "", 10.0 + i)
             for i in range(4)]
NEW_ITEMS = [("NEW VENDOR %d" % (i % 5), "NEW-%02d" % i, "NEW ITEM %d" % i, "MORE ABOUT %d" % i if i % 3 else "",
              20.0 + i) for i in range(30)]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Directory:
    """What qmart_harness.Session needs of a store: its directory."""

    def __init__(self, path):
        self.dir = path


def catalog_bytes(directory):
    out = {}
    for name in CATALOG:
        path = os.path.join(directory, name)
        out[name] = open(path, "rb").read() if os.path.exists(path) else None
    return out


def write_price_list(directory, items):
    path = os.path.join(directory, "PRICES.DBF")
    if os.path.exists(path):
        os.remove(path)
    make_table(directory, "PRICES.DBF", items)


def convert(directory, answer=b"N\n"):
    done = subprocess.run([PROGRAM, "INFOTEL", ".10"], cwd=directory, input=answer, capture_output=True, timeout=60)
    assert done.returncode == 0, done.stdout[-400:]


def check_sound(directory, label):
    """Independent readers agree that table, index and category list belong together."""
    table = dbfread.DBF(os.path.join(directory, "QMART.DBF"), load=True, raw=True)
    categories = [r["CATEGORY"].decode("cp437") for r in table.records]
    walk = index_walk(directory)
    check(sorted(r for _, r in walk) == list(range(1, len(categories) + 1)),
          "%s: the index names records %r of %d" % (label, sorted(r for _, r in walk)[:10], len(categories)))
    check(all(categories[r - 1].rstrip() == key.rstrip() for key, r in walk if 0 < r <= len(categories)),
          "%s: keys and categories differ" % label)
    listed = open(os.path.join(directory, "QMART.CAT"), "rb").read().decode("cp437").split("\r\n")
    keys = {key.rstrip() for key, _ in walk}
    check(all(name.rstrip() in keys for name in listed), "%s: QMART.CAT names categories without items" % label)


def first_category_on_screen(directory):
    """Starts a call in the directory and returns whether the first category
    of the new catalog is on the category screen."""
    try:
        with Session(Directory(directory), ["DOOR.SYS", "PORT:STD:0"]) as s:
            s.pass_title(timeout=20)
            s.send("1\r")
            s.wait_for("NEW VENDOR 0", timeout=20)
        return True
    except TestFailure as failure:
        print(failure)
        return False


def main():
    store = Store()  # QMART.CNF, CK.DAT and a drop file for the calls
    store.write_config(title_screen="Y")
    store.write("DOOR.SYS", door_sys())
    store.write("SCR/CATSCR", "CATEGORIES\n")
    store.write("SCR/MAINSCR", "MAIN MENU\n")
    base = store.dir
    pristine = os.path.join(base, "pristine")
    run_dir = os.path.join(base, "run")
    os.mkdir(pristine)
    for name in ("QMART.CNF", "CK.DAT", "DOOR.SYS", "SCR"):
        source = os.path.join(base, name)
        (shutil.copytree if os.path.isdir(source) else shutil.copy)(source, os.path.join(pristine, name))
    points = []
    try:
        write_price_list(pristine, OLD_ITEMS)
        convert(pristine, answer=b"")
        old = catalog_bytes(pristine)
        check_sound(pristine, "the old catalog")
        write_price_list(pristine, NEW_ITEMS)

        def reset():
            shutil.rmtree(run_dir, ignore_errors=True)
            shutil.copytree(pristine, run_dir)

        reset()
        convert(run_dir)
        new = catalog_bytes(run_dir)
        check_sound(run_dir, "the new catalog")
        check(new != old and all(new.values()), "the new catalog differs from the old one")

        reset()
        argv = [PROGRAM, "INFOTEL", ".10"]
        points = file_changing_calls(argv, cwd=run_dir, stdin=b"N\n")
        check(any(p.name.startswith("rename") and "QMART.SET" in p.line for p in points),
              "the commit of the new set is among the calls: %r" % points)
        staging_checked = False
        committed = 0
        for point in points:
            reset()
            label = "killed at %r" % point
            status = run_killed_at(argv, point, cwd=run_dir, stdin=b"N\n")
            check(status == 137, "%s: ended with %s, not killed" % (label, status))
            if os.path.isdir(os.path.join(run_dir, "QMART.SET")):
                # Committed: the next call finishes moving the set in first.
                committed += 1
                check(first_category_on_screen(run_dir), label + ": a call sees the new catalog")
                check(not os.path.exists(os.path.join(run_dir, "QMART.SET")), label + ": QMART.SET is moved in")
                check(catalog_bytes(run_dir) == new, label + ": after the call's start the catalog is the new one")
            else:
                state = catalog_bytes(run_dir)
                check(state == old or state == new, "%s: a mixture: %r" % (
                    label, {n: ("old" if state[n] == old[n] else "new" if state[n] == new[n] else "neither")
                            for n in CATALOG}))
            left = [n for n in os.listdir(run_dir) if n.startswith("QMART.new")]
            if left and not staging_checked:
                staging_checked = True
                convert(run_dir)
                check(not [n for n in os.listdir(run_dir) if n.startswith("QMART.new")],
                      label + ": the next run removes the staging directory %r" % left)
                check(catalog_bytes(run_dir) == new, label + ": the next run builds the new catalog")
        check(staging_checked, "no kill left a staging directory behind")
        check(committed >= 4, "kills after the commit: %d" % committed)
        print("%d kills after the commit, finished by the next call" % committed)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    print("%d crash points, %d failures" % (len(points), len(failures)))
    sys.exit(1 if failures else 0)


main()
