"""A noisy line and a dropped line: bytes corrupted on the way to rz are
recovered by repositioning with smaller blocks, and the file still arrives
intact; a corrupted acknowledgement from rz is answered with ZNAK and the
transfer goes on; a lost carrier ends the transfer promptly with failure."""

import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zmodem_harness as zh

rng = random.Random(11)
data = bytes(rng.getrandbits(8) for _ in range(48000))
checks = zh.Checks()


def block_sizes(err):
    positions = [int(p) for p in re.findall(r"ZCRC[GWE]: Pos=(\d+)", err)]
    return [b - a for a, b in zip(positions, positions[1:]) if b > a]


# Streaming (slow link) and acknowledged (fast link) blocks both recover.
for mode in (["--slow"], []):
    t = zh.run({"noisy.zip": data}, tool_args=["--verbose", *mode],
               relay_args=["--rate", "115200", "--corrupt-from", "3000",
                           "--corrupt-every", "9001", "--corrupt-count", "4"])
    label = f"noisy line {mode}"
    checks.check(t.stats.get("corrupted") == 4, f"{label}: relay corrupted {t.stats.get('corrupted')}")
    checks.check(t.rc == 0, f"{label}: sender result {t.rc}")
    checks.check(t.received.get("noisy.zip") == data, f"{label}: file differs")
    checks.check("Error(7)=" in t.err, f"{label}: no repositioning")
    sizes = block_sizes(t.err)
    checks.check(any(s < 1024 for s in sizes), f"{label}: blocks never shrank")
    smallest = sizes.index(min(sizes)) if sizes else 0
    checks.check(any(s > sizes[smallest] for s in sizes[smallest:]),
                 f"{label}: blocks never grew back: {sizes[-10:]}")
    if mode:
        checks.check("Trouble?" in t.err, f"{label}: the stream was not cut short")

# rz's second ZACK arrives damaged (its replies are 21-byte hex headers: two
# ZRINITs, the ZRPOS, then the ZACKs): the sender answers with a ZNAK, rz
# repositions once its own time-out passes, and the file arrives whole.
t = zh.run({"acks.zip": data[:20000]}, tool_args=["--verbose"],
           relay_args=["--reply-corrupt-from", "90", "--reply-corrupt-count", "1"])
checks.check(t.stats.get("corrupted_replies") == 1, "damaged ack: nothing corrupted")
checks.check(t.rc == 0, f"damaged ack: sender result {t.rc}")
checks.check(t.received.get("acks.zip") == data[:20000], "damaged ack: file differs")
checks.check("Unspecified error!" in t.err, "damaged ack: the bad header was not noticed")

# The line drops in the middle of the data: failure, and no long wait.
big = bytes(rng.getrandbits(8) for _ in range(200000))
for mode in (["--slow"], []):
    t = zh.run({"drop.zip": big}, tool_args=mode,
               relay_args=["--rate", "115200", "--hangup-after", "25000"], timeout=60)
    label = f"carrier lost {mode}"
    checks.check(t.rc == 1, f"{label}: sender result {t.rc}")
    hangup = t.stats.get("hangup_time")
    checks.check(hangup is not None, f"{label}: the relay never dropped the line")
    if hangup:
        checks.check(t.finished - hangup < 3.0, f"{label}: sender ended {t.finished - hangup:.1f} s after the drop")

checks.finish()
