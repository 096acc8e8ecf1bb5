"""wiredrop's ZMODEM mode: --zmodem=MODE or WIREDROP_ZMODEM picks how the
upload uses the line, as the frames on the line show; the upload arrives and
is filed either way; a mode it does not know is refused before it dials."""

import os
import random

import store_fixture
from harness import ModemPeer, Store, check, finish, run_wiredrop

BOARD = ["TXT387", "TXT149", "TXT259", "TXT418", "TXT196", "TXT662", "TXT296", "TXT396", "TXT328",
         "TXT396", "TXT238", "UPLOAD"]
ZDATA_HEADER = b"*\x18C\x0a"  # a CRC-32 binary header of type ZDATA
ZCRCG, ZCRCQ, ZCRCW = b"\x18i", b"\x18j", b"\x18k"


def random_table(store, count):
    """Checks of random printable bytes, so the ZIP stays near the table's size."""
    rng = random.Random(count)
    length = store_fixture.RECORD_LENGTH
    records = b"".join(b" " + bytes(rng.randrange(33, 127) for _ in range(length - 1)) for _ in range(count))
    with open(store.table_path, "wb") as f:
        f.write(store_fixture.table_header(count) + records + b"\x1a")


def upload(label, args=None, env=None):
    # A ZIP of about 25 KiB at 115,200 bit/s: a few ZCRCQs, a few seconds.
    store = Store(line_speed="115200")
    random_table(store, 70)
    peer = ModemPeer(board=BOARD, receive_dir=store.received)
    argv = (args or []) + [store.store, "1"]
    status, out = run_wiredrop(store, peer, args=argv, env_extra=env)
    check(status == 0, "%s: exit 0, got %s\n%s" % (label, status, out))
    archived = os.path.join(store.archive, store.zip_name)
    got = os.path.join(store.received, store.zip_name.lower())
    check(os.path.exists(archived) and os.path.exists(got) and
          open(got, "rb").read() == open(archived, "rb").read(), label + ": the board got the archived ZIP")
    check(store.files(store.qvd) == [], label + ": table filed")
    store.cleanup()
    return bytes(peer.upload)


# (Which of switch and variable wins, and where the switch may stand, is the
# unit test's; each run here costs the whole login dialogue.)
cases = [
    ("switch, 8 KiB, over the variable", ["--zmodem=stream-8k"], {"WIREDROP_ZMODEM": "stream"}, False),
    ("variable, 1 KiB", None, {"WIREDROP_ZMODEM": "stream"}, True),
]
for label, args, env, by_1k in cases:
    wire = upload(label, args, env)
    check(wire.count(ZDATA_HEADER) == 1, "%s: ZDATA headers %d" % (label, wire.count(ZDATA_HEADER)))
    check(wire.count(ZCRCQ) >= 2, "%s: ZCRCQs %d" % (label, wire.count(ZCRCQ)))
    check(wire.count(ZCRCW) == 1, "%s: ZCRCWs %d" % (label, wire.count(ZCRCW)))
    check((wire.count(ZCRCG) > 0) == by_1k, "%s: ZCRCGs %d" % (label, wire.count(ZCRCG)))

# A mode wiredrop does not know: refused before anything is dialled.
refusals = [
    (["--zmodem=fast"], None, "--zmodem=fast: the ZMODEM mode must be standard, stream or stream-8k."),
    (None, {"WIREDROP_ZMODEM": "8k"}, "WIREDROP_ZMODEM=8k: the ZMODEM mode must be"),
]
for args, env, shown in refusals:
    store = Store()
    peer = ModemPeer(board=BOARD, receive_dir=store.received)
    status, out = run_wiredrop(store, peer, args=(args or []) + [store.store, "1"], env_extra=env)
    check(status == 1, "refused %s %s: exit %s" % (args, env, status))
    check(shown in out, "refused %s %s: shows %r\n%s" % (args, env, shown, out))
    check(peer.commands == [], "refused %s %s: dialled %r" % (args, env, peer.commands))
    check(os.path.exists(store.table_path), "refused: table kept")
    store.cleanup()

finish()
