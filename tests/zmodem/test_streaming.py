"""The streaming modes against lrzsz's rz: one ZDATA header, ZCRCG subpackets
with a ZCRCQ every 8 KiB, XON only after ZCRCW; the file arrives intact over
a clean line and through corrupted and lost bytes; a receiver that does not
offer full duplex with overlapped I/O, or sets a buffer limit, gets exactly
what the standard mode sends.  (The back channel's troubles are in
test_stream_back_channel.py.)"""

import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zmodem_harness as zh

rng = random.Random(17)
noise = bytes(rng.getrandbits(8) for _ in range(120000))
every_byte = bytes(range(256)) * 40 + b"@\r@\x8d\x98\x10\x90" * 50
checks = zh.Checks()


def block_sizes(err):
    positions = [int(p) for p in re.findall(r"ZCRC[GQWE]: Pos=(\d+)", err)]
    return [b - a for a, b in zip(positions, positions[1:]) if b > a]


def send(data, mode, relay_args=(), tool_args=(), rz_args=(), timeout=120):
    return zh.run({"up.zip": data}, rz_args=rz_args, relay_args=relay_args,
                  tool_args=["--mode", mode, "--verbose", *tool_args], timeout=timeout)


def arrived(t, data, label):
    checks.arrived(t, "up.zip", data, label)


# Clean lines: the frames on the wire.  (label, data, mode, relay, tool, rz,
# ZCRCG subpackets expected, header kind)
clean = [
    ("1 KiB", noise, "stream", [], [], [], True, "header_C"),
    ("8 KiB", noise, "stream-8k", [], [], [], False, "header_C"),
    ("8 KiB, every byte value", every_byte, "stream-8k", [], [], [], False, "header_C"),
    ("8 KiB on a 115,200 line, 20 ms", noise[:60000], "stream-8k",
     ["--rate", "115200", "--latency", "20"], ["--bps", "115200"], [], False, "header_C"),
    ("CRC-16 receiver keeps 1 KiB", every_byte, "stream-8k", ["--crc16"], [], [], True, "header_A"),
]
for label, data, mode, relay, tool, rz, by_1k, kind in clean:
    t = send(data, mode, relay, tool, rz)
    arrived(t, data, label)
    seen = t.stats.get("frames", {})
    checks.check(seen.get("zdata") == 1, f"{label}: ZDATA headers {seen}")
    checks.check(seen.get("end_j", 0) == len(data) // 8192, f"{label}: ZCRCQ every 8 KiB {seen}")
    checks.check((seen.get("end_i", 0) > 0) == by_1k, f"{label}: ZCRCG subpackets {seen}")
    # ZCRCW only after the file information; XON after it and the ZRQINIT.
    checks.check(seen.get("end_k") == 1 and seen.get("xon") == 2, f"{label}: ZCRCW and XON {seen}")
    checks.check(seen.get(kind, 0) > 0, f"{label}: no {kind} headers {seen}")
    checks.check("Streaming" in t.err, f"{label}: no streaming status")

# rz -e wants every control character escaped: still streaming, still intact.
t = send(every_byte, "stream-8k", rz_args=["-e"])
arrived(t, every_byte, "escape-all receiver")
checks.check("Streaming" in t.err, "escape-all receiver: not streaming")

# A noisy line, with the round trip of a real one: the sender repositions
# with shorter blocks, grows them back, and the file arrives intact.
faults = [("corrupted", "stream-8k", ["--corrupt-from", "3000", "--corrupt-every", "20011", "--corrupt-count", "4"]),
          ("lost", "stream", ["--drop-from", "5000", "--drop-every", "25013", "--drop-count", "3"])]
for what, mode, relay in faults:
    data = noise[:50000]
    t = send(data, mode, ["--rate", "115200", "--latency", "20", *relay], ["--bps", "115200"])
    label = f"{what} bytes, {mode}"
    arrived(t, data, label)
    checks.check("Error(7)=" in t.err, f"{label}: no repositioning")
    sizes = block_sizes(t.err)
    largest = 8192 if mode == "stream-8k" else 1024
    checks.check(sizes and min(sizes) < largest, f"{label}: blocks never shrank")
    smallest = sizes.index(min(sizes)) if sizes else 0
    checks.check(any(s > sizes[smallest] for s in sizes[smallest:]), f"{label}: blocks never grew back")
    # Little but the damage is sent twice: per repositioning the damaged
    # subpacket, what was on its way meanwhile and the 4 KiB queue (which
    # a pseudo-terminal cannot take back once its far side has read it).
    damaged = t.stats.get("corrupted", 0) + t.stats.get("dropped", 0)
    checks.check(t.stats.get("to_receiver", 0) < len(data) * 1.03 + damaged * (largest + 6144),
                 f"{label}: {t.stats.get('to_receiver')} bytes on the line for {len(data)}")

# Receivers that do not offer streaming get the standard way, frame for frame.
data = noise[:12000]
fallbacks = [("no overlapped I/O", ["--zrinit-clear", "02"], []),
             ("no overlapped I/O", ["--zrinit-clear", "02"], ["--slow"]),
             ("half duplex", ["--zrinit-clear", "01"], []),
             ("a buffer limit", ["--zrinit-buffer", "4096"], ["--slow"])]
for label, relay, link in fallbacks:
    t = send(data, "stream-8k", relay, link)
    standard = send(data, "standard", relay, link)
    name = f"{label} {link}"
    arrived(t, data, name)
    checks.check("Streaming" not in t.err, f"{name}: streamed")
    checks.check(t.stats.get("frames") == standard.stats.get("frames"),
                 f"{name}: frames {t.stats.get('frames')} against the standard {standard.stats.get('frames')}")
    # The same bytes but for the file's time in the offer, whose CRC
    # bytes may need escaping in one run and not the other.
    difference = abs(t.stats.get("to_receiver", 0) - standard.stats.get("to_receiver", 0))
    checks.check(difference <= 8, f"{name}: {t.stats.get('to_receiver')} bytes against "
                 f"{standard.stats.get('to_receiver')}")

checks.finish()
