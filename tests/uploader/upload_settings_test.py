"""wiredrop's start with bad command lines and bad or missing settings files:
the message, the exit code, the modem left alone and the table untouched."""

import os

import store_fixture
from harness import ModemPeer, Store, check, finish, run_wiredrop


def no_nuls(store):
    with open(os.path.join(store.store, "CK.DAT"), "wb") as f:
        f.write(b"A" * 281)


def short_ck_dat(store):
    path = os.path.join(store.store, "CK.DAT")
    data = open(path, "rb").read()
    open(path, "wb").write(data[:106])  # the line speed slot cut after "19"


def nonsense_cnf(store):
    with open(os.path.join(store.store, "QMART.CNF"), "wb") as f:
        f.write(b"\xff" * 1377)


def remove(name):
    return lambda store: os.unlink(os.path.join(store.store, name))


def another_uploader(store):
    import fcntl
    store.claim = os.open(store.qvd, os.O_RDONLY)
    fcntl.flock(store.claim, fcntl.LOCK_EX)


def catalog_beside(store):
    """A table that is not a checks table (the catalog) sorts first."""
    with open(os.path.join(store.qvd, "AAAAAAAA.DBF"), "wb") as f:
        f.write(b"\x03\x7e\x01\x01" + bytes(28) + b"ITEMNO".ljust(11, b"\0") + b"C" + bytes(20) + b"\r\x1a")
    store.catalog = open(os.path.join(store.qvd, "AAAAAAAA.DBF"), "rb").read()


def only_catalog(store):
    catalog_beside(store)
    os.unlink(store.table_path)


def empty_qvd(store):
    os.unlink(store.table_path)


# (label, CK.DAT fields, change to the store, arguments after the store's directory (None: "1"),
#  expected status, expected texts, faster clock,
#  the log's words).  The modem answers BUSY, so a run that gets as far as
#  dialling ends after its one attempt.
CASES = [
    ("usage", {}, None, [], 1,
     ["WIREDROP Command Line Error!", "wiredrop: the number of call attempts is missing",
      "Usage: WIREDROP <Path to Quillmart Dir> <Number of Call Attempts> ([debug])"], None,
     "refused to start: the number of call attempts is missing"),
    ("attempts not a number", {}, None, ["abc"], 1,
     ["WIREDROP Command Line Error!",
      'wiredrop: the number of call attempts must be a whole number from 1 to 999999999, not "abc"'], None,
     'refused to start: the number of call attempts must be a whole number from 1 to 999999999, not "abc"'),
    ("attempts negative", {}, None, ["-3"], 1, ['not "-3"'], None, 'not "-3"'),
    ("no attempts", {}, None, ["0"], 1, ['not "0"'], None, 'not "0"'),
    ("QMART.CNF missing", {}, remove("QMART.CNF"), None, 1,
     ["Error: Could not find QMART.CNF file", "QMART.CNF: No such file or directory"], None,
     "refused to start: QMART.CNF cannot be opened: "),
    ("QMART.CNF nonsense", {}, nonsense_cnf, None, 0, ["No Database found in QVD directory!!!"], None,
     "nothing to send: no checks table in "),
    ("no table", {}, empty_qvd, None, 0,
     ["No Database found in QVD directory!!!", "Terminating WIREDROP...."], None,
     "nothing to send: no checks table in "),
    ("CK.DAT missing", {}, remove("CK.DAT"), None, 1,
     ["Can not open CK.DAT!", "Cannot recognize baud rate = \r\n"], 5, "CK.DAT cannot be opened: "),
    ("CK.DAT without NULs", {}, no_nuls, None, 1, ["Cannot recognize baud rate = AAAAAAA\r\n"], None,
     'refused to start: CK.DAT\'s line speed "AAAAAAA" is none of 300'),
    ("CK.DAT short", {}, short_ck_dat, None, 1, ["Cannot recognize baud rate = 19\r\n"], None,
     'CK.DAT\'s line speed "19"'),
    ("unknown speed", {"line_speed": "14400"}, None, None, 1, ["Cannot recognize baud rate = 14400"], None,
     'CK.DAT\'s line speed "14400"'),
    ("speed with blanks", {"line_speed": "2400  "}, None, None, 1, ["Dialing QVD BBS"], None,
     "failed: no connection after 1 dialling attempt;"),
    ("port 9", {"port_number": "9"}, None, None, 1,
     ["No such port.", 'CK.DAT\'s port number "9" must be 1 to 4'], None,
     "refused to start: the modem's port cannot be set up: No such port."),
    ("port not a number", {"port_number": "x"}, None, None, 1, ["No such port."], None, 'port number "x"'),
    ("IRQ 9", {"irq_number": "9"}, None, None, 1, ["No such IRQ", 'CK.DAT\'s IRQ number "9" must be 0 to 7'], None,
     'IRQ number "9" must be 0 to 7'),
    ("a catalog beside the table", {}, catalog_beside, None, 1, ["Dialing QVD BBS"], None, "sending "),
    ("only a catalog", {}, only_catalog, None, 0, ["No Database found in QVD directory!!!"], None,
     "nothing to send"),
    ("another wiredrop running", {}, another_uploader, None, 1, ["WIREDROP is already running for this store!"],
     None, "refused to start: another wiredrop is sending this store's checks"),
]


def run_case(label, fields, change, tail, status_wanted, texts, speedup, logged):
    store = Store(**fields)
    if change:
        change(store)
    peer = ModemPeer(dial_results=["BUSY"])
    args = [store.store] + (["1"] if tail is None else tail)
    status, out = run_wiredrop(store, peer, args=args, speedup=speedup, timeout=60)
    check(status == status_wanted, "%s: exit %d, got %s\n%s" % (label, status_wanted, status, out))
    for text in texts:
        check(text in out, "%s: shows %r\n%s" % (label, text, out))
    dialled = "Dialing QVD BBS" in texts
    check(dialled or b"ATDT" not in peer.received, "%s: no dialling" % label)
    line = store.log.wait_for(logged, timeout=2)
    check(line is not None and line.program == "wiredrop",
          "%s: logs %r; the log holds %r" % (label, logged, store.log.all()))
    if store.table_bytes is not None and os.path.exists(store.qvd):
        kept = os.path.exists(store.table_path) and open(store.table_path, "rb").read() == store.table_bytes
        check(kept or change in (empty_qvd, only_catalog), "%s: table untouched" % label)
        check(not [n for n in store.files(store.qvd) if n.upper().endswith(".ZIP")],
              "%s: no ZIP left behind: %r" % (label, store.files(store.qvd)))
    if hasattr(store, "catalog"):
        check(open(os.path.join(store.qvd, "AAAAAAAA.DBF"), "rb").read() == store.catalog,
              "%s: the other table is left alone" % label)
        check(not os.path.exists(os.path.join(store.qvd, "AAAAAAAA.ZIP")), "%s: and not packed" % label)
    store.cleanup()


def missing_device():
    store = Store()
    status, out = run_wiredrop(store, None, timeout=30)
    check(status == 1, "missing device: exit 1, got %s" % status)
    check("Bad or missing UART." in out, "missing device: says so\n" + out)
    check("the device of COM1 is /nonexistent/line: No such file or directory" in out,
          "missing device: names the device and why\n" + out)
    line = store.log.wait_for("the modem's port cannot be set up: Bad or missing UART.")
    check(line is not None and "/nonexistent/line" in line.text and line.level == "err",
          "missing device: logged with the device: %r" % store.log.all())
    store.assert_failed_run("missing device")
    store.cleanup()


def uploaded_before():
    """A run that stopped after archiving but before removing the table: the
    next run files the table instead of sending its checks twice."""
    import zipfile
    for extra in ([], [104]):
        label = "archived before%s" % (" with a later check" if extra else "")
        store = Store(numbers=[101, 102, 103])
        with zipfile.ZipFile(os.path.join(store.archive, store.zip_name), "w") as z:
            z.writestr(store.table_name, store.table_bytes)
        for n in extra:
            store_fixture.append_check(store.qvd, os.path.join(store.root, "elsewhere"), store.merchant, n)
        peer = ModemPeer(dial_results=["BUSY"])
        status, out = run_wiredrop(store, peer, args=[store.store, "1"], timeout=30)
        check("was uploaded and archived before; removed it." in out, label + ": says so\n" + out)
        check(not os.path.exists(store.table_path), label + ": the uploaded table is gone")
        left = [n for n in store.files(store.qvd) if n.endswith(".DBF")]
        if extra:
            check(status == 1 and "Dialing QVD BBS" in out, label + ": goes on with the next table")
            check(len(left) == 1 and store_fixture.check_numbers(
                open(os.path.join(store.qvd, left[0]), "rb").read()) == ["104"],
                label + ": the later check waits in the next batch's table: %r" % left)
        else:
            check(status == 0 and "No Database found in QVD directory!!!" in out, label + ": nothing left to do")
            check(left == [], label + ": no table left: %r" % left)
        store.cleanup()


for case in CASES:
    run_case(*case)
missing_device()
uploaded_before()
finish()
