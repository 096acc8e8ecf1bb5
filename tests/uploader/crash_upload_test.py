"""wiredrop killed at every step that changes a file after the transfer
(strace's fault injection), then run again: the batch reaches the board
exactly once.  A store node records a check during the upload, so the
filing carries a check to the next batch's table too; it must be there
exactly once, and never in the uploaded batch.

The one moment that cannot be closed is between the receiver's
acknowledgement of the ZIP and the delivery mark: a kill on the mark's own
creation leaves no mark, and the next run sends the batch again (at least
once, never zero).  Every later kill leaves the mark, and the next run files
the batch without a call for it; the next run's own call is answered BUSY,
and its log line "sending ..." shows which batch it would have sent (its ZIP
is removed after the failed call, as after any)."""

import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import store_fixture  # noqa: E402
from crash_points import killing_prefix, points_in_log, tracing_prefix  # noqa: E402
from harness import ModemPeer, Store, check, finish, run_wiredrop  # noqa: E402

PACKED = [101, 102, 103]
DURING = 104  # recorded by a store node while the ZIP goes up
# Check numbers as the tables hold them.
PACKED_TEXT = [str(n) for n in PACKED]
DURING_TEXT = str(DURING)

# The program's clock runs this many times faster (libfaketime, given to
# wiredrop alone): its pacing and pauses are counted in ticks.
SPEEDUP = 8
# The sanitizer runtime must accept a library preloaded ahead of it; leaks
# cannot be looked for under ptrace.
FAST_CLOCK = {"LD_PRELOAD": (glob.glob("/usr/lib/*/faketime/libfaketime.so.1") or ["libfaketime.so.1"])[0],
              "FAKETIME": "+0 x%d" % SPEEDUP,
              "ASAN_OPTIONS": (os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0:detect_leaks=0").lstrip(":")}


def board(store):
    def node_records_a_check():
        store_fixture.append_check(store.qvd, store.archive, store.merchant, DURING)
    return ["TXT396", "TXT328", "TXT396", "TXT238", node_records_a_check, "UPLOAD"]


def received(store):
    """Check numbers per ZIP the board received: {zip name: [numbers]}."""
    out = {}
    for name in os.listdir(store.received):
        data = store.zip_table(os.path.join(store.received, name)) if name.upper() == store.zip_name else None
        out[name.upper()] = store_fixture.check_numbers(data) if data else None
    return out


def first_run(store, prefix):
    peer = ModemPeer(board=board(store), receive_dir=store.received, settle=0.1)
    return run_wiredrop(store, peer, prefix=prefix, timeout=90)


def rerun(store):
    """The next run: its own call is answered BUSY."""
    peer = ModemPeer(dial_results=("BUSY",))
    return run_wiredrop(store, peer, timeout=60, speedup=SPEEDUP)


def leftover_batches(store):
    """Check numbers in the tables and ZIPs left in the QVD directory."""
    out = {}
    for name in sorted(os.listdir(store.qvd)):
        path = os.path.join(store.qvd, name)
        if name.upper().endswith(".DBF"):
            out[name] = store_fixture.check_numbers(open(path, "rb").read())
        elif name.upper().endswith(".ZIP"):
            import zipfile
            with zipfile.ZipFile(path) as z:
                out[name] = store_fixture.check_numbers(z.read(z.namelist()[0]))
        else:
            out[name] = None
    return out


def archived_batches(store):
    import zipfile
    out = {}
    for name in sorted(os.listdir(store.archive)):
        if not name.upper().endswith(".ZIP"):
            continue  # a copy a killed run left half-written
        with zipfile.ZipFile(os.path.join(store.archive, name)) as z:
            out[name] = store_fixture.check_numbers(z.read(z.namelist()[0]))
    return out


def trace():
    store = Store(numbers=PACKED)
    log = os.path.join(store.root, "strace.log")
    status, out = first_run(store, tracing_prefix(log, FAST_CLOCK))
    check(status == 0, "traced run: exit 0, got %s\n%s" % (status, out[-1500:]))
    points = points_in_log(log, after=".SNT")
    store.cleanup()
    return points


def sending_logged(store, table, checks):
    """True when a run logged that it was sending `table` with `checks` checks."""
    words = "sending %s (%d check%s) from " % (table, checks, "" if checks == 1 else "s")
    return store.log.wait_for(words, timeout=2, program="wiredrop") is not None


def after_kill(point, window):
    label = "killed at %r" % point
    store = Store(numbers=PACKED)
    status, out = first_run(store, killing_prefix(point, FAST_CLOCK))
    check(status == 137, "%s: ended with %s, not killed\n%s" % (label, status, out[-600:]))
    sent_first = received(store)
    check(sent_first == {store.zip_name: PACKED_TEXT}, "%s: the board got %r" % (label, sent_first))
    marked = os.path.exists(os.path.join(store.qvd, store.zip_name[:-4] + ".SNT"))
    if window and marked:
        # The kill reached the program only as the mark's file was being
        # created: it is there (empty), and it is never made before the
        # receiver's acknowledgement, so the batch counts as sent.
        window = False
    filed = archived_batches(store) == {store.zip_name: PACKED_TEXT} and not marked and not any(
        os.path.exists(os.path.join(store.qvd, n)) for n in (store.table_name, store.zip_name))
    if window:
        check(not marked and not filed, "%s: before the mark, nothing says the batch went up" % label)
    else:
        check(marked or filed, "%s: the batch is marked as sent, or filed completely" % label)

    status, out = rerun(store)
    check(status == 1 and "BUSY" in out, "%s: the next run dials and hears BUSY: %s\n%s" % (label, status, out[-600:]))
    left = leftover_batches(store)
    archived = archived_batches(store)
    check(not [n for n in left if n.upper().endswith(".ZIP")], "%s: the failed run left no ZIP: %r" % (label, left))
    if window:
        # No mark: the next run packs the whole table again and would send it.
        check(left.get(store.table_name) == PACKED_TEXT + [DURING_TEXT] and
              sending_logged(store, store.table_name, len(PACKED) + 1),
              "%s: the next run would send the batch again: %r %r" % (label, left, store.log.all()))
        check(archived == {}, "%s: nothing archived yet: %r" % (label, archived))
    else:
        check(archived == {store.zip_name: PACKED_TEXT}, "%s: the sent batch is archived: %r" % (label, archived))
        check(os.listdir(store.archive) == [store.zip_name], "%s: the archive holds nothing else: %r" % (
            label, os.listdir(store.archive)))
        check(store.table_name not in left and store.zip_name not in left and
              not any(n.upper().endswith(".SNT") or ".new" in n for n in left),
              "%s: the sent batch is filed and nothing of it is left: %r" % (label, left))
        waiting = {name: numbers for name, numbers in left.items() if name.upper().endswith(".DBF")}
        check(list(waiting.values()) == [[DURING_TEXT]] and
              sending_logged(store, list(waiting)[0], 1),
              "%s: the check recorded during the upload waits, once, in the next batch: %r %r" % (
                  label, left, store.log.all()))
    store.cleanup()


def main():
    points = trace()
    check(points and ".SNT" in points[0].line, "the delivery mark is the first file written after the transfer: %r"
          % points[:3])
    check(len(points) >= 8, "too few file-changing calls after the transfer: %r" % points)
    for i, point in enumerate(points):
        after_kill(point, window=i == 0)
    print("%d crash points after the transfer" % len(points))
    finish()


main()
