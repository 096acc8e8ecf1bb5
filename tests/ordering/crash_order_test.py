#!/usr/bin/python3
"""qmart killed at every step that changes a file in the final build of a
confirmed order (strace's fault injection), a cash-on-delivery order of two
items and a check order, then a new qmart started in the store: every case
ends with the order complete in every file (invoice counter, archive copy,
stock, checks table, customer record, purchase note) or absent from every
file, never half of each and never twice.  A kill before the order's
journal entry is in place leaves the order absent; any later kill leaves it
complete once the next qmart has started.  The files are read with
independent readers: dbfread for the catalog and the checks table, Perl
XBase's index_dump for the catalog's index, plain bytes for the rest.  At
the end, qmart-setup completes an order left half-way just as a start of
qmart does.

Each case drives a caller through a whole order, so the cases run a few at
a time; prompts are matched in qmart's raw output (no screen emulation)."""

import concurrent.futures
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

import dbfread
import pexpect

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "store"))
import crash_points  # noqa: E402
from order_fixture import Item, order_store  # noqa: E402
from qmart_harness import QM_BIN, QM_SOURCE  # noqa: E402
from raw_caller import play, prompt  # noqa: E402

QMART = os.path.join(QM_BIN, "qmart")
FIRST_NUMBER = 41
CALLER = "JOHN Q PUBLIC"
DOC = "INVOICE @INVNO@ @TYPEORD@\n@ITEMS@\nTOTAL @TOTAL@\n"
ARC = "ARCHIVE @INVNO@ @CCNAME@ @CKCHECKNO@\n@ITEMS@\nTOTAL @TOTAL@\n"
WORKERS = 4

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


# ---- The store ------------------------------------------------------------------

def customer_file():
    """QMART.USE with its header and the caller, every form field filled, so
    a cash-on-delivery order asks for nothing but the shipping."""
    def record(number, caller, fields):
        data = bytearray(212)
        struct.pack_into("<H", data, 0, number)
        for (offset, size), text in zip([(2, 26), (28, 26), (80, 31), (111, 31), (142, 26), (168, 12), (180, 16),
                                         (196, 16)], [caller] + fields):
            data[offset:offset + len(text)] = text.encode("cp437")[:size - 1]
        return bytes(data)
    return record(0, "QUILLMART CUSTOMERS", []) + record(2, CALLER, ["JOHN PUBLIC", "1 MAIN ST", "RICHMOND", "VA",
                                                                      "23219", "555-0100", "555-0199"])


def pristine_store(root):
    """A store that takes COD and checks, built by 2qmart and qmart-setup."""
    store = order_store([Item("PARTS", "BIG-1", "BIG IRON", 100.0), Item("PARTS", "NUT-2", "SMALL NUT", 2.0)],
                        {1: {"QUANTITY": "    20"}, 2: {"QUANTITY": "     5"}},
                        templates={"DOC.TPL": DOC, "ARC.TPL": ARC}, accept_credit_card="N", accept_cod="Y",
                        accept_check="Y", checks_location="CHECKS", ask_tax_exemption="N", handling_cod="N")
    store.write_ck_dat(merchant_id="12345", check_memo="Crash test", verify_code="V", guarantee_code="G",
                       entered_by="QM", record_checks="Y", check_text="Crash Test Board",
                       archive_directory="CHECKS\\SENT", bank_details="N")
    os.makedirs(store.path("CHECKS/SENT"))
    # The check screens of the demonstration store, where the small ones
    # of the order tests do not stand in for them.
    examples = os.path.join(QM_SOURCE, "examples", "store", "SCR")
    for name in os.listdir(examples):
        if not any(n.lower() == name.lower() for n in os.listdir(store.path("SCR"))):
            shutil.copy(os.path.join(examples, name), store.path("SCR/" + name))
    store.write("QMART.USE", customer_file())
    os.chmod(store.path("QMART.USE"), 0o600)
    store.write("INV/QMART.CNT", str(FIRST_NUMBER).encode())
    path = os.path.join(root, "pristine")
    shutil.copytree(store.dir, path)
    shutil.rmtree(store.dir)
    return path


# ---- A caller, by qmart's raw output ------------------------------------------------

MARK_ITEMS = [("1", "M)ain Menu:"), ("1", "Select by Number"), ("1", "Enter Quantity Desired:"),
              ("2", "<Return> when completed:"), ("", "Select by Number"), ("2", "Enter Quantity Desired:"),
              ("1", "<Return> when completed:"), ("", "Select by Number"), ("F", "M)ain Menu:"),
              ("M", "Enter Selection - ")]
MARK_ONE = [("1", "M)ain Menu:"), ("1", "Select by Number"), ("1", "Enter Quantity Desired:"),
            ("1", "<Return> when completed:"), ("", "Select by Number"), ("F", "M)ain Menu:"),
            ("M", "Enter Selection - ")]
TO_PAYMENT = [("6", "Press (Enter)"), ("", "Enter payment method - ")]
TO_FINAL = [("1", "To Continue"), ("C", "Enter Selection - "), ("4", "Press (Enter)"), ("", "Enter your selection?")]
COD = MARK_ITEMS + TO_PAYMENT + [("1", "Enter Shipping desired:")] + TO_FINAL
CHECK = MARK_ONE + TO_PAYMENT + [
    ("2", "Press (Enter) to continue"), ("", "Is this a P)ersonal or C)ompany check"), ("P", "C)hecking or S)avings"),
    ("C", "Do you have a check with you"), ("Y", "Primary Name:"), ("mary ann jones", "another name on the account"),
    ("n", "Street Address?"), ("12 main street", "Enter City?"), ("new york", "Enter State?"),
    ("ny", "Enter Zipcode?"), ("10001", "Enter phone number"), ("(212) 555-1234", "Check Number?"),
    ("1001", "Enter ROUTING number?"), ("011000015", "Account Number?"), ("987654", "Security Number"),
    ("S", "Enter Social Security Number?"), ("123-45-6789", "ITEM NUMBER to change?"),
    ("", "Enter Shipping desired:")] + TO_FINAL
ORDERS = {"COD": COD, "check": CHECK}


def environment():
    env = dict(os.environ, LANG="C")
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return env


def start(directory, prefix=()):
    command = list(prefix) + [QMART, "DOOR.SYS", "PORT:STD:0"]
    return pexpect.spawn(command[0], command[1:], cwd=directory, env=environment(), dimensions=(25, 80),
                         timeout=30)


def to_final_screen(child, order):
    child.expect(prompt("Press (Enter) to continue"))
    play(child, [("", "Enter Selection - ")] + ORDERS[order])


def ended(child, timeout=30):
    child.expect(pexpect.EOF, timeout=timeout)
    child.close()
    return 128 + child.signalstatus if child.signalstatus is not None else child.exitstatus


def leave(child):
    """From the main menu: the caller leaves."""
    child.send(b"8\r")
    return ended(child)


def start_and_leave(directory):
    """A new call: the store starts (completing what the journal holds) and
    the caller leaves at once."""
    child = start(directory)
    child.expect(prompt("Press (Enter) to continue"))
    play(child, [("", "Enter Selection - ")])
    return leave(child)


# ---- What a store holds, by independent readers ------------------------------------

def stock(directory):
    table = dbfread.DBF(os.path.join(directory, "QMART.DBF"))
    return [r["QUANTITY"] for r in table]


def checks(directory):
    out = []
    for name in sorted(os.listdir(os.path.join(directory, "CHECKS"))):
        if name.upper().endswith(".DBF"):
            table = dbfread.DBF(os.path.join(directory, "CHECKS", name), recfactory=list)
            out += [(name, [(k, str(v)) for k, v in r]) for r in table]
    return out


def index_records(directory):
    dump = subprocess.run(["index_dump", os.path.join(directory, "QMART.NDX"), "-"], capture_output=True)
    if dump.returncode != 0:
        return None
    return sorted(int(line.rsplit(None, 1)[1]) for line in dump.stdout.decode().splitlines() if line.strip())


def read_file(directory, name):
    path = os.path.join(directory, name)
    return open(path, "rb").read() if os.path.exists(path) else None


def state(directory):
    """Everything an order changes (the customer record was saved before the
    confirmation, as every order saves it)."""
    counter = read_file(directory, "INV/QMART.CNT")
    return {
        "counter": counter,
        "archive": read_file(directory, "INV/%d.INV" % FIRST_NUMBER),
        "stock": stock(directory),
        "checks": checks(directory),
        "customer": read_file(directory, "QMART.USE"),
        "note": read_file(directory, "PURCHASE.1"),
    }


def leftovers(directory):
    """Journal entries and temporary files that should not outlive a start."""
    names = []
    for base, _, files in os.walk(directory):
        for name in files:
            if re.search(r"\.new\d+|^ORDER\d+\.(JNL|BAD)$", name, re.I):
                names.append(os.path.relpath(os.path.join(base, name), directory))
    return names


# ---- The calls to kill at ------------------------------------------------------------
#
# strace counts the calls it injects into among those it traces, and -P
# narrows them to the calls that touch given files: a kill is aimed at the
# n-th call of its name on its own files, whatever the caller's line gets
# meanwhile.  Temporary files carry the writer's process number, so a killed
# run's qmart is stopped before it starts, the numbers are filled in and
# strace attaches to it.

_PID = re.compile(r"\.new\d+")
_CALL = re.compile(r"^(?:\d+ +)?(?P<name>\w+)\((?P<args>.*)")


def call_paths(name, args, directory):
    """The files a logged call touches, relative to the store's directory,
    temporary names without their process number."""
    if name in crash_points.WRITES_THROUGH_DESCRIPTOR:
        match = crash_points._FD_PATH.match(args)
        paths = [match.group("path")] if match else []
    else:
        paths = crash_points._QUOTED.findall(args)[:2]
    out = []
    for path in paths:
        path = _PID.sub(".new", path)
        if path.startswith(directory + "/"):
            path = path[len(directory) + 1:]
        out.append(path)
    return frozenset(out)


class Target:
    """A file-changing call of the final build: its name, its files, and how
    many calls of that name on those files come up to it."""

    def __init__(self, name, paths, nth, line, after_entry):
        self.name, self.paths, self.nth, self.line, self.after_entry = name, paths, nth, line, after_entry

    def __repr__(self):
        return "%s #%d on %s" % (self.name, self.nth, "/".join(sorted(self.paths)))


def trace(pristine, order, work):
    """The order placed once under strace: what it leaves, and the final
    build's file-changing calls, from the thank-you screen to the main
    menu's screen after it."""
    directory = os.path.join(work, "trace-" + order)
    shutil.copytree(pristine, directory)
    log = os.path.join(work, "trace-%s.log" % order)
    child = start(directory, crash_points.tracing_prefix(log))
    to_final_screen(child, order)
    play(child, [("Y", "Press (Enter)"), ("", "Download the Receipt"), ("F", "Enter Selection - ")])
    check(leave(child) == 0, "%s: the traced order ends normally" % order)
    reference = state(directory)
    shutil.rmtree(directory)

    seen, targets, inside, entry_placed = [], [], False, False
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = _CALL.match(line)
            if not match or match.group("name") not in crash_points.WATCHED:
                continue
            name, args = match.group("name"), match.group("args")
            paths = call_paths(name, args, directory)
            seen.append((name, paths))
            if "tyscr" in line:
                inside = True
            elif inside and "MAINSCR" in line:
                break
            whole = crash_points._LINE.match(line)
            if inside and whole and crash_points._changes_a_file(name, whole.group("args")) and \
                    all(not p.startswith("/") for p in paths):
                nth = sum(1 for n, ps in seen if n == name and ps & paths)
                targets.append(Target(name, paths, nth, line.strip(), entry_placed))
            if inside and name.startswith("rename") and re.search(r"ORDER\d+\.JNL\"", line):
                entry_placed = True
    os.unlink(log)
    return targets, reference


def stopped(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def traced(pid):
    with open("/proc/%d/status" % pid) as f:
        return any(line.startswith("TracerPid:") and line.split()[1] != "0" for line in f)


def wait_until(condition, what, seconds=20):
    import time
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise RuntimeError("waited in vain for " + what)
        time.sleep(0.01)


def run_killed(directory, order, target):
    """Places the order in a qmart killed on entering the target call;
    returns its status and the call strace saw last."""
    log = directory + ".log"
    child = pexpect.spawn("/bin/sh", ["-c", 'kill -STOP $$; exec "$0" "$@"', QMART, "DOOR.SYS", "PORT:STD:0"],
                          cwd=directory, env=environment(), dimensions=(25, 80), timeout=30)
    wait_until(lambda: stopped(child.pid), "qmart to stop before it starts")
    files = []
    for path in target.paths:
        path = re.sub(r"\.new$", ".new%d" % child.pid, path)
        files += ["-P", path, "-P", os.path.join(directory, path)]
    tracer = subprocess.Popen(["strace", "-qq", "-y", "-o", log] + files +
                              ["-e", "trace=" + target.name,
                               "-e", "inject=%s:signal=KILL:when=%d" % (target.name, target.nth),
                               "-p", str(child.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: traced(child.pid), "strace to attach")
    os.kill(child.pid, signal.SIGCONT)
    try:
        to_final_screen(child, order)
        child.send(b"Y\r")
        status = ended(child)
    except (pexpect.EOF, pexpect.TIMEOUT):
        child.terminate(force=True)
        status = ended(child)
    tracer.wait(timeout=30)
    with open(log, encoding="utf-8", errors="replace") as f:
        calls = [m for m in map(_CALL.match, f) if m]
    os.unlink(log)
    last = calls[-1] if calls else None
    return status, (last.group("name"), call_paths(last.group("name"), last.group("args"), directory)) if last else None


def case(pristine, work, order, target, reference, pristine_state):
    try:
        killed_case(pristine, work, order, target, reference, pristine_state)
    except Exception as e:  # a case that cannot even be run is a failure of its own
        check(False, "%s order killed at %r: %s: %s" % (order, target, type(e).__name__, str(e)[:300]))


def killed_case(pristine, work, order, target, reference, pristine_state):
    label = "%s order killed at %r" % (order, target)
    directory = os.path.join(work, "%s-%s-%d-%d" % (order, target.name, target.nth, abs(hash(target.paths))))
    shutil.copytree(pristine, directory)
    status, killed = run_killed(directory, order, target)
    if not check(status == 137, "%s: ended with %s, not killed" % (label, status)):
        return
    if not check(killed == (target.name, target.paths), "%s: the kill landed on %r" % (label, killed)):
        return
    status = start_and_leave(directory)
    check(status == 0, "%s: the next qmart ends with %s" % (label, status))
    after = state(directory)
    expected = dict(reference if target.after_entry else pristine_state, customer=reference["customer"])
    for key in expected:
        check(after[key] == expected[key], "%s: %s is %r, expected %r (%s)" % (
            label, key, after[key], expected[key], "the order complete" if target.after_entry else "no order"))
    check(index_records(directory) == [1, 2], "%s: QMART.NDX names both items" % label)
    check(leftovers(directory) == [], "%s: left behind %r" % (label, leftovers(directory)))
    shutil.rmtree(directory, ignore_errors=True)


def finish_with_the_tool(pristine, work, targets, order):
    """A node killed after its entry is in place; qmart-setup completes it."""
    target = next(t for t in targets if t.after_entry)
    directory = os.path.join(work, "tool")
    shutil.copytree(pristine, directory)
    status, _ = run_killed(directory, order, target)
    check(status == 137, "tool case: the order's node is killed")
    check([n for n in os.listdir(directory) if n.upper().endswith(".JNL")] == ["ORDER%d.JNL" % FIRST_NUMBER],
          "tool case: the order's entry waits in the journal")
    done = subprocess.run([os.path.join(QM_BIN, "qmart-setup"), "finish", "orders", directory],
                          capture_output=True, text=True, env=environment())
    check(done.returncode == 0 and "Order %05d was completed from the order journal" % FIRST_NUMBER in done.stdout,
          "qmart-setup finish orders: %s %r %r" % (done.returncode, done.stdout, done.stderr))
    again = subprocess.run([os.path.join(QM_BIN, "qmart-setup"), "finish", "orders", directory],
                           capture_output=True, text=True, env=environment())
    check(again.returncode == 0 and "No orders are left" in again.stdout, "a second run finds nothing: %r" % again.stdout)
    return directory


def main():
    work = tempfile.mkdtemp(prefix="qm-crash-order-")
    count = 0
    try:
        pristine = pristine_store(work)
        pristine_state = state(pristine)
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            jobs = []
            for order in os.environ.get("QM_CRASH_ORDERS", "COD check").split():
                targets, reference = trace(pristine, order, work)
                check(reference["counter"] == str(FIRST_NUMBER + 1).encode() and reference["note"] is not None,
                      "%s: the traced order is recorded: %r" % (order, reference["counter"]))
                check(any(t.after_entry for t in targets) and not targets[0].after_entry,
                      "%s: the journal entry is placed during the final build: %r" % (order, targets[:5]))
                check(len(targets) >= 20, "%s: too few file-changing calls: %r" % (order, targets))
                for target in targets:
                    jobs.append(pool.submit(case, pristine, work, order, target, reference, pristine_state))
                count += len(targets)
                if order == "COD":
                    tool_dir = finish_with_the_tool(pristine, work, targets, order)
                    tool_state = state(tool_dir)
                    for key in reference:
                        check(tool_state[key] == reference[key], "tool case: %s as after the order" % key)
            for job in jobs:
                job.result()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    print("%d crash points, %d failures" % (count, len(failures)))
    sys.exit(1 if failures else 0)


main()
