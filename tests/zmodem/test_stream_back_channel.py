"""The streaming modes when rz's answers come back damaged, late or not at
all: damaged acknowledgements end the frame and the stream goes on; answers
held up for a while stop the sender 64 KiB ahead of what rz confirmed until
they come; a back channel that dies makes the sender give up after its
time-outs without pouring the rest of the file onto the line."""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zmodem_harness as zh

rng = random.Random(19)
noise = bytes(rng.getrandbits(8) for _ in range(120000))
checks = zh.Checks()


def send(data, mode, relay_args=(), timeout=120):
    return zh.run({"up.zip": data}, relay_args=relay_args, tool_args=["--mode", mode, "--verbose"],
                  timeout=timeout)


def arrived(t, data, label):
    checks.arrived(t, "up.zip", data, label)


# The receiver's acknowledgements arrive damaged: the sender notices, ends the
# frame, goes on, and the file arrives.
t = send(noise, "stream", ["--reply-corrupt-from", "70", "--reply-corrupt-every", "21",
                           "--reply-corrupt-count", "3"])
arrived(t, noise, "damaged acknowledgements")
checks.check(t.stats.get("corrupted_replies") == 3, f"damaged acknowledgements: {t.stats}")

# The back channel holds rz's answers for 3 s: the sender stops 64 KiB ahead
# of what was confirmed, waits, and goes on when the answers come.
t = send(noise, "stream-8k", ["--stall-replies-after", "100", "--stall-seconds", "3"])
arrived(t, noise, "held back channel")
checks.check(t.stats.get("stall_time") is not None, "held back channel: the relay never held it")

# The back channel dies: the sender stops, gives up after its time-outs, and
# has not poured the rest of the file onto the line.
t = send(noise * 3, "stream-8k", ["--stall-replies-after", "100", "--stall-seconds", "-1"], timeout=90)
checks.check(t.rc == 1, f"dead back channel: sender result {t.rc}")
checks.check(t.finished - t.started < 45, f"dead back channel: took {t.finished - t.started:.0f} s")
checks.check(t.stats.get("to_receiver", 10**9) < 65536 + 3 * 8192 + 4096,
             f"dead back channel: {t.stats.get('to_receiver')} bytes sent")
checks.check("No acknowledgement" in t.err, "dead back channel: no status")


checks.finish()
