"""The system log as the tests read it: a Unix datagram socket that the
programs send their log lines to instead of syslog, when the environment
variable QUILLMART_TEST_LOG_SOCKET names it (platform/system_log.h).

    log = TestLog()
    env = log.environment()          # {"QUILLMART_TEST_LOG_SOCKET": ...}
    ... run a program with env ...
    line = log.wait_for("refused to start")
    check(line.level == "err" and line.program == "qmart", ...)
    log.close()
"""

import os
import re
import select
import shutil
import socket
import tempfile
import time

VARIABLE = "QUILLMART_TEST_LOG_SOCKET"
LEVELS = {0: "emerg", 1: "alert", 2: "crit", 3: "err", 4: "warning", 5: "notice", 6: "info", 7: "debug"}
LINE = re.compile(r"^<(\d+)>([^\[]+)\[(\d+)\]: (.*)$", re.S)


class LogLine:
    def __init__(self, raw):
        self.raw = raw
        match = LINE.match(raw)
        if not match:
            raise ValueError("not a log line: %r" % raw)
        priority = int(match.group(1))
        self.facility = priority >> 3
        self.level = LEVELS[priority & 7]
        self.program = match.group(2)
        self.pid = int(match.group(3))
        self.text = match.group(4)

    def __repr__(self):
        return "%s[%d] %s: %s" % (self.program, self.pid, self.level, self.text)


class TestLog:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qm-log-")
        self.path = os.path.join(self.dir, "log")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(self.path)
        # Room for everything a test's programs write without reading in between.
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
        self.lines = []

    def environment(self):
        return {VARIABLE: self.path}

    def _read(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], max(0.0, timeout))
        while ready:
            self.lines.append(LogLine(self.sock.recv(65536).decode("utf-8", "replace")))
            ready, _, _ = select.select([self.sock], [], [], 0)

    def all(self):
        """Every line received so far."""
        self._read(0)
        return list(self.lines)

    def matching(self, text, program=None):
        return [line for line in self.all() if text in line.text and (program is None or line.program == program)]

    def wait_for(self, text, timeout=10, program=None):
        """The first line holding `text`, waiting for it up to `timeout`
        seconds; None when it did not come."""
        end = time.monotonic() + timeout
        while True:
            found = self.matching(text, program)
            if found:
                return found[0]
            left = end - time.monotonic()
            if left <= 0:
                return None
            self._read(min(left, 0.2))

    def clear(self):
        self.all()
        self.lines = []

    def close(self):
        self.sock.close()
        shutil.rmtree(self.dir, ignore_errors=True)
