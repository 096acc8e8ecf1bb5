"""What an installed Quillmart holds, shared by the install and package tests.

The programs a sysop runs are installed into bin/ with a manual page each;
everything else goes under share/: the documentation, the demonstration store
and the examples.  Nothing is installed anywhere else (an install never writes
into a store)."""

import gzip
import os
import re
import stat

from qmart_harness import check

QM_BUILD = os.environ["QM_BUILD"]

PROGRAMS = ["qmart", "2qmart", "wiredrop", "qmart-setup", "qmart-console"]

# Relative to the prefix.
PLACES = ["bin/", "share/man/man1/", "share/doc/quillmart/", "share/quillmart/"]

EXPECTED = (
    [f"bin/{p}" for p in PROGRAMS]
    + [f"share/man/man1/{p}.1.gz" for p in PROGRAMS]
    + ["share/doc/quillmart/sysop-guide.md", "share/doc/quillmart/README.md"]
    + [f"share/quillmart/demo-store/{name}" for name in (
        "QMART.CNF", "CK.DAT", "QMART.DBF", "QMART.DBT", "QMART.NDX", "QMART.CAT", "QMART.STD",
        "QMART.WGT", "QMART.PNT", "DOOR.SYS", "INVOICE.TPL", "ARCHIVE.TPL", "qmart.ins", "trashcan",
        "QSZ.BAT", "QYZ.BAT", "QXZ.BAT", "SCR/MAINSCR", "SCR/CATSCR", "CATPIC/MONITORS",
        "PIC/MONITOR.GIF", "INV/", "CHECKS/")]
    + [f"share/quillmart/examples/config/{name}" for name in (
        "qmart.cnf.txt", "ck.dat.txt", "qmart.std.txt", "qmart.wgt.txt", "qmart.pnt.txt")]
    + [f"share/quillmart/examples/upload/{name}" for name in (
        "quillmart-upload.service", "quillmart-upload.timer", "quillmart-upload.cron")]
    + ["share/quillmart/examples/bbs/qmart-door"]
    + [f"share/quillmart/examples/telnet/{name}" for name in (
        "qmart-telnet-node", "qmart-telnet.socket", "qmart-telnet@.service")]
)


def project_version():
    """The version the build was configured with, from its cache."""
    with open(os.path.join(QM_BUILD, "CMakeCache.txt")) as cache:
        found = re.search(r"^CMAKE_PROJECT_VERSION:\w+=(.+)$", cache.read(), re.M)
    check(found is not None, "CMAKE_PROJECT_VERSION is in the build's cache")
    return found.group(1).strip()


def tree(prefix):
    """Every file and every empty directory under prefix, relative to it
    (directories end with '/')."""
    found = set()
    for top, dirs, files in os.walk(prefix):
        rel = os.path.relpath(top, prefix)
        for name in files:
            found.add(os.path.normpath(os.path.join(rel, name)))
        if not dirs and not files and rel != ".":
            found.add(rel + "/")
    return found


def check_installed_tree(prefix, version):
    """The checks an installed tree must pass, wherever it came from."""
    found = tree(prefix)
    missing = sorted(set(EXPECTED) - found)
    check(not missing, f"missing from the install: {missing}")
    stray = sorted(p for p in found if not any(p.startswith(place) for place in PLACES))
    check(not stray, f"installed outside bin/ and the suite's share/ places: {stray}")

    programs = sorted(p[len("bin/"):] for p in found if p.startswith("bin/"))
    pages = sorted(p[len("share/man/man1/"):-len(".1.gz")] for p in found if p.startswith("share/man/man1/"))
    check(programs == sorted(PROGRAMS), f"bin/ holds the sysop's programs and nothing else: {programs}")
    check(pages == programs, f"a manual page for every program and no other: {pages}")

    for program in PROGRAMS:
        mode = os.stat(os.path.join(prefix, "bin", program)).st_mode
        check(mode & stat.S_IXOTH, f"bin/{program} can be run by everyone")
        with gzip.open(os.path.join(prefix, "share/man/man1", program + ".1.gz"), "rt") as page:
            roff = page.read()
        check(re.search(rf'^\.TH "{re.escape(program)}" "1" .*"Quillmart {re.escape(version)}"', roff, re.M),
              f"{program}.1 is a roff page of section 1 with the version: {roff[:300]!r}")
        check(f"{program} - " in roff and ".SH SYNOPSIS" in roff and ".SH EXIT STATUS" in roff,
              f"{program}.1 has its name line, synopsis and exit status")

    share = os.path.join(prefix, "share/quillmart")
    for name in ("demo-store/QSZ.BAT", "demo-store/QYZ.BAT", "demo-store/QXZ.BAT", "examples/bbs/qmart-door",
                 "examples/telnet/qmart-telnet-node"):
        check(os.stat(os.path.join(share, name)).st_mode & stat.S_IXOTH, f"{name} can run")
    # A sysop copies the store as an ordinary user: every file can be read.
    unreadable = [p for p in found if p.startswith("share/") and not p.endswith("/")
                  and not os.stat(os.path.join(prefix, p)).st_mode & stat.S_IROTH]
    check(not unreadable, f"unreadable by other users: {unreadable}")
