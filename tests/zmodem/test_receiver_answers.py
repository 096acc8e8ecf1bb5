"""How the sender meets rz's answers to its offer: a file the receiver
cannot take (ZSKIP), a name it refuses (it cancels), a partial file it
resumes, a whole file already there."""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zmodem_harness as zh

rng = random.Random(5)
data = bytes(rng.getrandbits(8) for _ in range(30000))
checks = zh.Checks()

# A directory of that name at the receiver: rz answers the offer with ZSKIP.
t = zh.run({"ck.zip": data}, existing={"ck.zip": None})
checks.check(t.rc == 1, f"skip: sender result {t.rc}")
checks.check("ck.zip skipped (30000 bytes)" in t.out, f"skip: report {t.out!r}")
checks.check(t.stats.get("to_receiver", 10**9) < 2500, f"skip: data sent anyway {t.stats}")
checks.check(t.stats.get("receiver_end") is not None, "skip: the session was not closed")

# rz -R refuses a hidden name by cancelling the session: failure, at once.
t = zh.run({".ck.zip": data}, rz_args=["-R"], timeout=30)
checks.check(t.rc == 1, f"cancel: sender result {t.rc}")
checks.check(t.finished - t.started < 5, f"cancel: took {t.finished - t.started:.1f} s")

# Part of the file is there: only the rest goes over.
t = zh.run({"ck.zip": data}, existing={"ck.zip": data[:20000]})
checks.check(t.rc == 0, f"resume: sender result {t.rc} {t.err}")
checks.check(t.received.get("ck.zip") == data, "resume: file differs")
checks.check(t.stats.get("to_receiver", 10**9) < 10000 + 4000,
             f"resume: sent {t.stats.get('to_receiver')} bytes for 10000 missing")

# All of it is there: straight to the end of file.
t = zh.run({"ck.zip": data}, existing={"ck.zip": data})
checks.check(t.rc == 0, f"complete: sender result {t.rc} {t.err}")
checks.check(t.received.get("ck.zip") == data, "complete: file differs")
checks.check(t.stats.get("to_receiver", 10**9) < 2000, f"complete: sent {t.stats.get('to_receiver')}")

checks.finish()
