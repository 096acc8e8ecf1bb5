"""Files sent by our ZMODEM sender arrive byte for byte at lrzsz's rz: sizes,
byte values, CRC-16 and CRC-32 receivers, rz -e, streaming and acknowledged
blocks, several files by wildcard."""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zmodem_harness as zh

rng = random.Random(8)
every_byte = bytes(range(256)) * 12 + b"@\r@\x8d\xc0\r\xc0\x8d" + bytes(range(255, -1, -1))
text = b"".join(b"CHECK %05d @\r\n" % i for i in range(700))

checks = zh.Checks()

# name, data, rz options, relay options, tool options, what the sender's frames show
cases = [
    ("small.txt", b"one check\r\n@\rend", [], [], [], {"header_C"}),
    ("blocks3.dat", bytes(rng.getrandbits(8) for _ in range(3072)), [], [], [], {"header_C", "end_k"}),
    ("several.zip", bytes(rng.getrandbits(8) for _ in range(5000)), [], [], ["--slow"], {"end_i"}),
    ("allbytes.bin", every_byte, [], [], [], {"header_C"}),
    ("crc16.bin", every_byte, [], ["--crc16"], ["--slow"], {"header_A", "end_i"}),
    ("crc16w.bin", every_byte, [], ["--crc16"], [], {"header_A", "end_k"}),
    ("escaped.bin", every_byte, ["-e"], [], ["--slow"], set()),
    ("text.txt", text, [], ["--rate", "115200"], ["--bps", "115200"], {"end_k"}),
]

for name, data, rz_args, relay_args, tool_args, frames in cases:
    t = zh.run({name: data}, rz_args=rz_args, relay_args=relay_args, tool_args=tool_args)
    label = f"{name} {rz_args} {relay_args} {tool_args}"
    checks.check(t.rc == 0, f"{label}: sender result {t.rc}: {t.out} {t.err}")
    checks.check(t.received.get(name) == data,
                 f"{label}: received {len(t.received.get(name, b''))} bytes of {len(data)}, differing")
    checks.check(f"{name} " in t.out and ("transferred" in t.out or "skipped" in t.out),
                 f"{label}: report line missing: {t.out!r}")
    # rz ends on the closing "OO"; had it been lost, rz would linger 30 s.
    end = t.stats.get("receiver_end")
    checks.check(end is not None and end <= t.finished + 1.0,
                 f"{label}: rz did not end with the session ({end} vs {t.finished})")
    seen = t.stats.get("frames", {})
    for kind in frames:
        checks.check(seen.get(kind, 0) > 0, f"{label}: no {kind} frames: {seen}")
    if "header_A" in frames:
        checks.check(seen.get("header_C", 0) == 0, f"{label}: CRC-32 headers to a CRC-16 receiver")
    if "end_i" in frames:
        checks.check(seen.get("end_k", 0) <= 1, f"{label}: acknowledged blocks on a slow link: {seen}")
    if "end_k" in frames and "--slow" not in tool_args:
        checks.check(seen.get("end_i", 0) == 0, f"{label}: streaming on a fast link: {seen}")

# An empty file is not offered: the result is failure and nothing arrives.
t = zh.run({"empty.dat": b""}, settle=1)
checks.check(t.rc == 1, f"empty file: sender result {t.rc}")
checks.check("empty.dat" not in t.received, "empty file: something arrived")
checks.check(t.stats.get("to_receiver", 0) == 0, f"empty file: bytes sent {t.stats}")

# Several files by wildcard, case-blind, each arriving whole.
batch = {"A1.DAT": b"first" * 300, "a2.dat": bytes(rng.getrandbits(8) for _ in range(2500)),
         "other.txt": b"not sent"}
t = zh.run(batch, spec="*.dat")
checks.check(t.rc == 0, f"wildcard: sender result {t.rc} {t.err}")
checks.check(t.received.get("a1.dat") == batch["A1.DAT"], f"wildcard: A1.DAT {sorted(t.received)}")
checks.check(t.received.get("a2.dat") == batch["a2.dat"], "wildcard: a2.dat")
checks.check("other.txt" not in t.received, "wildcard: other.txt was sent")

# No match.
t = zh.run({"x.dat": b"x"}, spec="nothing*.zip", settle=1)
checks.check(t.rc == 1 and not t.received, f"no match: result {t.rc}, received {sorted(t.received)}")

checks.finish()
