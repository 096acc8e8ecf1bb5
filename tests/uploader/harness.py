"""Runs wiredrop against a ModemPeer on a scratch store, as a sysop would run it
from a terminal (pexpect), and checks what it leaves behind."""

import io
import os
import shutil
import sys
import tempfile
import zipfile

import pexpect

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import store_fixture  # noqa: E402
from modem_peer import ModemPeer  # noqa: E402
from test_log import TestLog  # noqa: E402
from faketime_leftovers import clear_faketime_leftovers  # noqa: E402

WIREDROP = os.path.join(os.environ.get("QM_BIN", ""), "wiredrop")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def finish():
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all checks passed")


class Store:
    """A store directory with QMART.CNF, CK.DAT, a QVD directory holding one
    checks table, an archive directory and the board's receive directory.
    store.log is the system log of the wiredrop runs on it (test_log.py)."""

    def __init__(self, numbers=(101, 102, 103), merchant="12345", relative=False, **ck_fields):
        """relative: the settings name the directories relative to the
        store's directory, in DOS style (upper case, backslashes); wiredrop
        starts elsewhere (in the root, above the store)."""
        self.root = tempfile.mkdtemp(prefix="wiredrop-")
        self.store = os.path.join(self.root, "store")
        self.qvd = os.path.join(self.store, "checks") if relative else os.path.join(self.root, "checks")
        self.archive = os.path.join(self.store, "archive") if relative else os.path.join(self.root, "archive")
        self.received = os.path.join(self.root, "board")
        for d in (self.store, self.qvd, self.archive, self.received):
            os.mkdir(d)
        self.log = TestLog()
        self.merchant = merchant
        store_fixture.write_qmart_cnf(self.store, "CHECKS\\" if relative else self.qvd)
        ck_fields.setdefault("archive_directory", "ARCHIVE" if relative else self.archive)
        ck_fields.setdefault("merchant_id", merchant)
        store_fixture.write_ck_dat(self.store, **ck_fields)
        self.table_name = store_fixture.month_day_code() + "0" + merchant + ".DBF"
        self.table_path = os.path.join(self.qvd, self.table_name)
        if numbers is not None:
            store_fixture.write_checks_table(self.table_path, list(numbers))
        self.table_bytes = open(self.table_path, "rb").read() if numbers is not None else None
        self.zip_name = self.table_name[:-4] + ".ZIP"

    def files(self, where):
        return sorted(os.listdir(where))

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)
        self.log.close()

    def zip_table(self, path):
        """The table inside a ZIP archive, read with Python's zipfile."""
        with zipfile.ZipFile(path) as z:
            names = z.namelist()
            if names != [self.table_name]:
                return None
            return z.read(self.table_name)

    def assert_failed_run(self, label):
        """The failure path: the table stays whole, the ZIP is gone, nothing archived."""
        check(os.path.exists(self.table_path) and open(self.table_path, "rb").read() == self.table_bytes,
              label + ": table kept unchanged")
        check(not os.path.exists(os.path.join(self.qvd, self.zip_name)), label + ": ZIP removed")
        check(self.files(self.archive) == [], label + ": nothing archived")


def run_wiredrop(store, peer, attempts=1, debug=False, speedup=None, interact=None, timeout=120,
                 args=None, env_extra=None, prefix=None, cwd=None):
    """Runs wiredrop to its end; returns (exit status, screen output as text).
    `prefix` is a command that runs wiredrop (strace and its options); `cwd`
    the directory it starts in (the store's root by default)."""
    env = dict(os.environ)
    env["WIREDROP_DEVICE"] = peer.slave_path if peer else "/nonexistent/line"
    if store:
        env.update(store.log.environment())
    if env_extra:
        env.update(env_extra)
    argv = args if args is not None else [store.store, str(attempts)] + (["1"] if debug else [])
    command, argv = WIREDROP, list(argv)
    if speedup:
        clear_faketime_leftovers()
        argv = ["-f", "+0 x%d" % speedup, WIREDROP] + argv
        command = "faketime"
        # faketime is preloaded ahead of a sanitizer build's runtime.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
    if prefix:
        argv = list(prefix[1:]) + [command] + argv
        command = prefix[0]
    if peer:
        peer.start()
    log = io.BytesIO()
    child = pexpect.spawn(command, argv, env=env, cwd=cwd or (store.root if store else None),
                          dimensions=(25, 80), timeout=timeout)
    child.logfile_read = log
    try:
        if interact:
            interact(child)
        child.expect(pexpect.EOF, timeout=timeout)
    finally:
        child.close()
        if peer:
            peer.close()
    status = child.exitstatus if child.exitstatus is not None else 128 + (child.signalstatus or 0)
    return status, log.getvalue().decode("latin-1")
