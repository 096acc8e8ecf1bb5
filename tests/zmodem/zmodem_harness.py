"""Runs the ZMODEM send tool (or lrzsz's sz) against rz through line_relay.py."""

import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RELAY = os.path.join(HERE, "line_relay.py")
PYTHON = "/usr/bin/python3"


def tool_path():
    return os.path.join(os.environ["QM_BIN"], "zmodem_send_tool")


class Transfer:
    pass


def run(files, *, rz_args=(), relay_args=(), tool_args=(), existing=None, spec=None,
        sender="tool", timeout=120, settle=10):
    """Sends `files` (name -> bytes) to `rz` through the relay.

    existing: files already at the receiver (None: a directory).  spec: what the sender is asked
    to send (default: the only file).  sender: "tool" or "sz".  Returns a
    Transfer with rc, out, err, received (name -> bytes), stats, started,
    finished (sender's end) and the relay's record of the receiver's end.
    """
    with tempfile.TemporaryDirectory(prefix="zmodem-") as tmp:
        send_dir = os.path.join(tmp, "send")
        recv_dir = os.path.join(tmp, "recv")
        os.mkdir(send_dir)
        os.mkdir(recv_dir)
        for name, data in files.items():
            with open(os.path.join(send_dir, name), "wb") as f:
                f.write(data)
        for name, data in (existing or {}).items():
            if data is None:  # a directory in the way
                os.mkdir(os.path.join(recv_dir, name))
                continue
            with open(os.path.join(recv_dir, name), "wb") as f:
                f.write(data)
        link = os.path.join(tmp, "line")
        stats_path = os.path.join(tmp, "stats.json")
        relay = subprocess.Popen(
            [PYTHON, RELAY, "--link", link, "--dir", recv_dir, "--stats", stats_path,
             *relay_args, "--", "rz", "-q", *rz_args])
        t = Transfer()
        try:
            for _ in range(200):
                if os.path.exists(link):
                    break
                time.sleep(0.02)
            else:
                raise RuntimeError("the relay made no line")
            if spec is None:
                spec = os.path.join(send_dir, next(iter(files)))
            elif not os.path.isabs(spec):
                spec = os.path.join(send_dir, spec)
            t.started = time.time()
            if sender == "tool":
                command = [tool_path(), *tool_args, link, spec]
                proc = subprocess.run(command, capture_output=True, timeout=timeout)
            else:
                with open(link, "r+b", buffering=0) as line:
                    proc = subprocess.run(["sz", "-q", *tool_args, spec], stdin=line, stdout=line,
                                          stderr=subprocess.PIPE, timeout=timeout)
                    proc.stdout = b""
            t.finished = time.time()
            t.rc = proc.returncode
            t.out = proc.stdout.decode(errors="replace")
            t.err = proc.stderr.decode(errors="replace")
            try:
                relay.wait(settle)
            except subprocess.TimeoutExpired:
                relay.terminate()
                relay.wait(10)
        finally:
            if relay.poll() is None:
                relay.kill()
                relay.wait()
        t.stats = {}
        if os.path.exists(stats_path):
            with open(stats_path) as f:
                t.stats = json.load(f)
        t.received = {}
        for name in os.listdir(recv_dir):
            if os.path.isdir(os.path.join(recv_dir, name)):
                continue
            with open(os.path.join(recv_dir, name), "rb") as f:
                t.received[name] = f.read()
        return t


class Checks:
    """Collects failures so one run reports every broken case."""

    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAIL:", what, flush=True)
        return ok

    def arrived(self, t, name, data, label):
        """The sender succeeded, the file arrived whole and rz ended with the session."""
        self.check(t.rc == 0, f"{label}: sender result {t.rc}\n{t.err[-800:]}")
        got = t.received.get(name, b"")
        self.check(got == data, f"{label}: received {len(got)} bytes of {len(data)}, differing")
        end = t.stats.get("receiver_end")
        self.check(end is not None and end <= t.finished + 1.0, f"{label}: rz did not end with the session")

    def finish(self):
        if self.failures:
            print(f"{len(self.failures)} failure(s)")
            sys.exit(1)
        print("all passed")
