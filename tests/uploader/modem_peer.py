"""The far side of wiredrop's modem line, for tests.

A pseudo-terminal pair stands in for the serial line: wiredrop opens the slave
side (named by WIREDROP_DEVICE), and ModemPeer plays, on the master side, a
Hayes modem (AT commands, OK, BUSY, CONNECT) and then the check service's
PCBoard board: the identification reply to ESC [ 0 t, the prompt codes in a
configurable sequence, and at the upload prompt lrzsz's `rz` on the line.

Steps of the board's sequence:
  "TXT..."        sends the prompt and waits for the caller's answer line
  ("raw", bytes)  sends bytes and goes on at once
  "HANGUP"        drops the line (carrier lost)
  "UPLOAD"        runs rz on the line until it ends
  ("UPLOAD", {"hangup_after": n})  drops the line after n bytes from the sender
  "SILENT"        says nothing more, but keeps the line up
  a function      is called (a store node's work between two prompts)
"""

import os
import random
import select
import shutil
import subprocess
import threading
import time


class ModemPeer:
    def __init__(self, dial_results=("CONNECT",), ident="PCB152", board=(),
                 echo=False, garbage=False, receive_dir=None, answer_timeout=20.0, settle=0.3):
        self.master, slave = os.openpty()
        self.slave_path = os.ttyname(slave)
        # Keep a slave descriptor until wiredrop has its own, or the master
        # would read as hung up before wiredrop opens the line.
        self._slave = slave
        self.dial_results = list(dial_results)
        self.ident = ident
        self.board = list(board)
        self.echo = echo
        self.garbage = garbage
        self.receive_dir = receive_dir
        self.answer_timeout = answer_timeout
        self.settle_seconds = settle  # quiet time that ends an answer (shorter for a sped-up clock)
        self.commands = []      # AT command lines received
        self.answers = []       # (prompt, answer bytes) of the board dialogue
        self.received = bytearray()  # every byte wiredrop sent
        self.upload = bytearray()    # the bytes wiredrop sent to rz
        self.rz_status = None
        self.hung_up = False
        self.error = None
        self._pending = bytearray()
        self._thread = threading.Thread(target=self._run, daemon=True)

    # ---- life cycle ---------------------------------------------------------
    def start(self):
        self._thread.start()
        return self

    def join(self, timeout=120):
        self._thread.join(timeout)
        if self._slave is not None:
            os.close(self._slave)
            self._slave = None

    def close(self):
        self.hangup()
        self.join(5)

    def hangup(self):
        if not self.hung_up:
            self.hung_up = True
            try:
                os.close(self.master)
            except OSError:
                pass

    # ---- line helpers -------------------------------------------------------
    def _read(self, timeout):
        """Bytes from wiredrop within `timeout`; b"" on time-out; None once it closed."""
        deadline = time.monotonic() + timeout
        while True:
            if self.hung_up:
                return None
            # Short slices: hangup() from another thread must end the wait soon.
            slice_ = min(0.2, max(0.0, deadline - time.monotonic()))
            try:
                ready, _, _ = select.select([self.master], [], [], slice_)
            except (OSError, ValueError):
                return None
            if ready:
                break
            if time.monotonic() >= deadline:
                return b""
        try:
            data = os.read(self.master, 4096)
        except OSError:
            return None
        if not data:
            return None
        if self._slave is not None:
            os.close(self._slave)
            self._slave = None
        self.received += data
        if self.echo:
            self._write(data)
        return data

    def _write(self, data):
        if self.hung_up:
            return
        try:
            os.write(self.master, data)
        except OSError:
            pass

    def _line(self, timeout):
        """One line up to CR; None when wiredrop went away or time ran out."""
        deadline = time.monotonic() + timeout
        while b"\r" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            data = self._read(left)
            if data is None:
                return None
            self._pending += data
        line, _, rest = bytes(self._pending).partition(b"\r")
        self._pending = bytearray(rest)
        return line

    def _settle(self):
        """Drops whatever else wiredrop sends right after an answer (a second
        carriage return, say), so the next prompt gets the next answer."""
        while self._read(self.settle_seconds):
            pass
        self._pending.clear()

    def _noise(self):
        if self.garbage:
            junk = bytes(random.choice(b"abcdefXYZ0123456789 .,:;\x07\x01\xfe\r\n") for _ in range(120))
            self._write(junk)

    # ---- the modem ----------------------------------------------------------
    def _run(self):
        try:
            self._modem()
        except Exception as e:  # reported by the test
            self.error = repr(e)

    def _modem(self):
        while True:
            line = self._line(60)
            if line is None:
                return
            command = line.strip(b"\n").decode("latin-1")
            self.commands.append(command)
            upper = command.upper()
            if upper.startswith("ATDT"):
                result = self.dial_results.pop(0) if self.dial_results else "SILENT"
                if result == "BUSY":
                    self._write(b"\r\nBUSY\r\n")
                elif result == "CONNECT":
                    self._write(b"\r\nCONNECT 19200/ARQ\r\n")
                    self._board()
                    return
                # SILENT: no answer at all
            elif upper.startswith("AT"):
                self._write(b"\r\nOK\r\n")

    # ---- the board ----------------------------------------------------------
    def _board(self):
        # Identification: wait for ESC [ 0 t.
        deadline = time.monotonic() + 30
        while b"\x1b[0t" not in self._pending:
            data = self._read(max(0.0, deadline - time.monotonic()))
            if data is None or time.monotonic() > deadline:
                return
            self._pending += data
        self._pending.clear()
        if self.ident:
            self._write(("\r\n" + self.ident + "\r\n").encode())
        for step in self.board:
            if self.hung_up:
                return
            if callable(step):
                step()
                continue
            options = {}
            if isinstance(step, tuple):
                step, options = step
            if step == "HANGUP":
                self.hangup()
                return
            if step == "SILENT":
                while self._read(1.0) is not None:
                    pass
                return
            if step == "raw":
                self._write(options)
                continue
            if step == "UPLOAD":
                self._settle()
                self._rz(**options)
                continue
            self._noise()
            self._write(("\r\n" + step + ": ").encode())
            answer = self._line(self.answer_timeout)
            if answer is None:
                return
            self._settle()
            self.answers.append((step, answer))
        # Keep the line until wiredrop hangs up.
        while self._read(1.0) is not None:
            pass

    def _rz(self, hangup_after=None, flags=("-q",), rate=None, limit=90):
        self.rz_started = time.monotonic()
        self.rz_status = relay_to_rz(self.master, self.master, self.receive_dir, flags=flags, rate=rate,
                                     hangup_after=hangup_after, limit=limit, on_hangup=self.hangup,
                                     record=self.upload)
        self.rz_ended = time.monotonic()


def relay_to_rz(from_sender, to_sender, receive_dir, flags=("-q",), rate=None, hangup_after=None, limit=90,
                on_hangup=None, record=None):
    """Runs rz in `receive_dir` and carries bytes between it and a sender.
    `rate` (bytes a second) limits the sender-to-receiver direction like a
    modem line, 16 bytes at a time so back-pressure reaches the sender.
    `hangup_after` drops the line (on_hangup) after that many bytes.
    `record`, a bytearray, collects what the sender sent.
    Returns rz's exit status."""
    rz = subprocess.Popen([shutil.which("rz") or "rz", *flags], cwd=receive_dir,
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    sent = 0
    out = rz.stdout.fileno()
    os.set_blocking(out, False)
    deadline = time.monotonic() + limit
    line_free_at = time.monotonic()
    chunk = 16 if rate else 4096
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([from_sender, out], [], [], 0.5)
            if from_sender not in ready:
                # Nothing to send now: the wire stands idle and saves up no time.
                line_free_at = max(line_free_at, time.monotonic())
            if out in ready:
                data = os.read(out, 4096)
                if not data:
                    break
                try:
                    os.write(to_sender, data)
                except OSError:
                    break
            if from_sender in ready:
                try:
                    data = os.read(from_sender, chunk)
                except OSError:
                    data = b""
                if not data:
                    break
                sent += len(data)
                if record is not None:
                    record += data
                if hangup_after is not None and sent >= hangup_after:
                    if on_hangup:
                        on_hangup()
                    break
                if rate:
                    # The wire goes on from where it stood: bytes that were
                    # waiting while the relay slept are not held up by its own
                    # late wake-ups, and an idle wire restarted above.
                    line_free_at += len(data) / rate
                    time.sleep(max(0.0, line_free_at - time.monotonic()))
                try:
                    rz.stdin.write(data)
                    rz.stdin.flush()
                except BrokenPipeError:
                    break
            if rz.poll() is not None and out not in ready:
                break
    finally:
        try:
            rz.stdin.close()
        except OSError:
            pass
        try:
            status = rz.wait(5)
        except subprocess.TimeoutExpired:
            rz.kill()
            status = rz.wait()
    return status
