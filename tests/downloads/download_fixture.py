"""Stores for the download tests and the caller's terminal program.

A store is made as the order tests make theirs (a catalog converted by the
real 2qmart, settings by the real qmart-setup) with the demonstration store's
transfer programs (lrzsz's sz, sb and sx) and pictures under PIC/.  When
"Start your download now..." reaches the caller, the caller's side of the
line is handed to lrzsz's receiver (rz, rb or rx), as a BBS terminal program
hands its line to its download protocol; the door's output is read again once
the receiver has ended."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from qmart_harness import QM_SOURCE, Session, TestFailure, check, door_sys

sys.path.insert(0, os.path.join(QM_SOURCE, "tests", "store"))
sys.path.insert(0, os.path.join(QM_SOURCE, "tests", "ordering"))
from order_fixture import Item, answer, order_store, settle  # noqa: E402,F401

START = b"Start your download now..."
ITEM_PROMPT = "S)tock No.   ?"
PICTURE_QUESTION = "for picture to download?"
SELECTION = "Enter your selection?"
DEMO_STORE = os.path.join(QM_SOURCE, "examples", "store")

DOC = "@X0FINVOICE @INVNO@ FOR @BBSFNAME@\n@ITEMS@\nTOTAL @TOTAL@\n"
ARC = "ARCHIVE @INVNO@\n@ITEMS@\n"
FTSCR = "@X0BPROTOCOLS@X07\n\n  1 ZMODEM  2 YMODEM  3 XMODEM  F FINISHED\n"
FORM = ["ANN CALLER", "1 ROAD", "TOWN", "VA", "12345", "555-0100", "555-0199"]

# The receivers as a caller's terminal program runs them, quiet; rx needs
# the name to write.
RECEIVERS = {"1": ["rz", "-q"], "2": ["rb", "-q"], "3": ["rx", "-q", "-c", "RECEIVED"]}


def download_store(items, changes=None, pictures=None, batch_files=True, **settings):
    """An order store with the download screen, the demonstration store's
    transfer programs and the given pictures ({name under PIC/: bytes})."""
    store = order_store(items, changes, templates={"DOC.TPL": DOC, "ARC.TPL": ARC}, accept_credit_card="N",
                        ask_tax_exemption="N", **settings)
    store.write("SCR/ftscr", FTSCR)
    if batch_files:
        for name in ("QSZ.BAT", "QYZ.BAT", "QXZ.BAT"):
            shutil.copy2(os.path.join(DEMO_STORE, name), store.path(name))
    for name, data in (pictures or {}).items():
        store.write("PIC/" + name, data)
    return store


def write_program(store, name, text, mode=0o755):
    """A transfer program of the test's own."""
    store.write(name, text.encode())
    os.chmod(store.path(name), mode)


def enter(store, line, drop="DOOR.SYS", faketime=None):
    """A caller at the main menu on a PORT:STD:0 ("std") or PORT:TTY: ("tty") line."""
    s = Session(store, [drop, "PORT:STD:0"] if line == "std" else [drop], line=line, faketime=faketime)
    s.pass_title(20)
    return s


def caller_fd(s):
    """The caller's side of the line."""
    return s.caller_fd if s.line == "tty" else s.child.child_fd


class FdWire:
    """The caller's side of a pseudo-terminal as the line a receiver talks
    through (a telnet caller is its own: telnet_peers.WireCaller)."""

    def __init__(self, fd):
        self.fd = fd

    def fileno(self):
        return self.fd

    def recv(self):
        return os.read(self.fd, 65536) or None

    def send_wire(self, data):
        os.write(self.fd, data)


def caller_wire(s):
    return s if s.line == "telnet" else FdWire(caller_fd(s))


def read_caller_until(s, marker, start, timeout=20):
    """Reads the caller's side in small steps until `marker` arrives after
    raw position `start`, so that the receiver gets the line right away."""
    wire = caller_wire(s)
    end = time.monotonic() + timeout
    while s.screen.raw.find(marker, start) < 0:
        if time.monotonic() > end:
            raise TestFailure(f"{marker!r} never came; the screen holds:\n{s.screen.text()}")
        ready, _, _ = select.select([wire], [], [], 0.001)
        if ready:
            data = wire.recv()
            if data is None:
                raise TestFailure("the line closed")
            s.screen.feed(data)


# The ZMODEM header with which both ends say they are finished.
ZFIN = b"**\x18B0800000000022d\r\x8a"


class Receiver:
    """lrzsz's receiver behind the caller's terminal program: it talks to the
    line through pipes, as a protocol inside a terminal program talks to its
    connection.  (Put on the pseudo-terminal itself, it would throw away its
    own last acknowledgement when it flushes the terminal on its way out.)

    Once rz has answered the sender's end of a ZMODEM session, the terminal
    program shows the line again: the sender's "OO" is dropped and what
    follows is the door's.  (On a pseudo-terminal sz may lose its "OO" the
    same way; rz would then wait for it and take the door's text instead.)"""

    def __init__(self, s, choice, into):
        self.s, self.wire, self.choice = s, caller_wire(s), choice
        self.errors = open(os.path.join(into, ".receiver-errors"), "wb")
        self.proc = subprocess.Popen(RECEIVERS[choice], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.errors, cwd=into, bufsize=0)
        self.output_open = True
        self.said = bytearray()       # what the receiver sent
        self.finished_at = None       # when rz answered the sender's end
        self.over_and_out = b"OO"     # what is still to be dropped of the sender's last word

    def finished(self):
        return self.finished_at is not None

    def relay(self, seconds):
        """Moves bytes both ways for up to `seconds`; False once the receiver
        is done."""
        watched = [self.wire] + ([self.proc.stdout] if self.output_open else [])
        if self.s.line == "tty":
            watched.append(self.s.child.child_fd)
        ready, _, _ = select.select(watched, [], [], seconds)
        if self.output_open and self.proc.stdout in ready:
            self.from_receiver(os.read(self.proc.stdout.fileno(), 65536))
        if self.wire in ready:
            self.from_line(self.wire.recv() or b"")
        if self.s.line == "tty" and self.s.child.child_fd in ready:
            try:
                self.s.local.feed(os.read(self.s.child.child_fd, 65536))
            except OSError:
                pass
        if self.finished() and self.proc.poll() is None and time.monotonic() - self.finished_at > 1:
            self.proc.terminate()
        return (self.output_open or self.proc.poll() is None) and not (self.finished() and self.proc.poll() is not None)

    def from_receiver(self, data):
        if not data:
            self.output_open = False
            return
        if self.finished():
            return
        self.said += data
        if self.choice == "1" and ZFIN in self.said:
            self.finished_at = time.monotonic()
        self.wire.send_wire(data)

    def from_line(self, data):
        if self.finished():
            while data and self.over_and_out and data[:1] == self.over_and_out[:1]:
                data, self.over_and_out = data[1:], self.over_and_out[1:]
            self.over_and_out = b""
            self.s.screen.feed(data)
        elif not self.output_open or not self.to_receiver(data):
            self.s.screen.feed(data)

    def to_receiver(self, data):
        try:
            self.proc.stdin.write(data)
            return True
        except (BrokenPipeError, ValueError):
            return False

    def status(self):
        """The receiver's exit status; an rz ended by the terminal program
        after it had answered the sender's end counts as done."""
        status = self.proc.wait()
        return 0 if self.finished() else status

    def kill(self):
        self.proc.kill()
        self.proc.wait()
        self.close()

    def close(self):
        self.errors.close()
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except (BrokenPipeError, OSError):
                pass


def start_receiver(s, choice, into):
    """Chooses protocol `choice` at the download dialogue and starts the
    matching receiver on the caller's line once the door says so."""
    start = len(s.screen.raw)
    s.send(choice + "\r")
    read_caller_until(s, START, start)
    return Receiver(s, choice, into)


def receive(s, choice, timeout=60):
    """Runs one download to its end; returns (the receiver's exit status,
    the received file's bytes)."""
    into = tempfile.mkdtemp(prefix="qmart-received-")
    try:
        receiver = start_receiver(s, choice, into)
        end = time.monotonic() + timeout
        while receiver.relay(0.05):
            if time.monotonic() > end:
                receiver.kill()
                raise TestFailure(f"the receiver {RECEIVERS[choice][0]} did not end within {timeout}s")
        receiver.close()
        status = receiver.status()
        files = [n for n in os.listdir(into) if n != ".receiver-errors"]
        check(len(files) <= 1, f"one file received: {files}")
        data = open(os.path.join(into, files[0]), "rb").read() if files else None
        if status != 0:
            print(f"receiver {RECEIVERS[choice][0]} said: {open(os.path.join(into, '.receiver-errors'), 'rb').read()!r}")
        return status, data
    finally:
        shutil.rmtree(into, ignore_errors=True)


def same_as_sent(received, sent, choice):
    """Byte for byte; XMODEM carries no file size, so its last block is
    padded with Ctrl-Z to 128 bytes."""
    if received is None:
        return False
    if choice != "3":
        return received == sent
    padding = received[len(sent):]
    return received[:len(sent)] == sent and set(padding) <= {0x1A} and len(received) % 128 == 0


def at(s, row, col, text):
    return s.screen.row(row)[col - 1:col - 1 + len(text)] == text


def wait_at(s, row, col, text, timeout=10):
    end = time.monotonic() + timeout
    while not at(s, row, col, text):
        if time.monotonic() > end:
            raise TestFailure(f"{text!r} not at ({row}, {col}); the screen holds:\n{s.screen.text()}\n"
                              f"the last bytes were {bytes(s.screen.raw[-400:])!r}")
        s.pump(0.05)


def wait_gone(s, text, timeout=10):
    end = time.monotonic() + timeout
    while s.screen.find(text):
        if time.monotonic() > end:
            raise TestFailure(f"{text!r} stays; the screen holds:\n{s.screen.text()}")
        s.pump(0.05)


def processes_in(directory, exclude=None):
    """Processes whose working directory is `directory` (a transfer program
    runs in the store's directory), but `exclude`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == exclude:
            continue
        try:
            if os.readlink(f"/proc/{pid}/cwd") == directory:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    found.append((int(pid), f.read().replace(b"\0", b" ").decode(errors="replace")))
        except OSError:
            pass
    return found


def no_process_left(store, timeout=5, exclude=None):
    """The processes left in the store's directory after `timeout` seconds
    (killed, so that a failing test leaves none behind)."""
    directory = os.path.realpath(store.dir)
    end = time.monotonic() + timeout
    while processes_in(directory, exclude) and time.monotonic() < end:
        time.sleep(0.05)
    left = processes_in(directory, exclude)
    for pid, _ in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    return left


__all__ = ["Item", "answer", "settle", "check", "door_sys", "download_store", "write_program", "enter", "receive",
           "start_receiver", "same_as_sent", "at", "wait_at", "wait_gone", "no_process_left", "caller_fd",
           "Receiver", "ITEM_PROMPT", "PICTURE_QUESTION", "SELECTION", "FORM", "START"]
