"""End-to-end harness: the real qmart on pseudo-terminals, driven as a caller.

A test makes a scratch store, starts qmart in it and talks to it the way a
caller on a BBS terminal does; screens are read through the VT100 emulator pyte
at 80 x 25 (text, colours, cursor).  Typical use:

    from qmart_harness import Store, Session, door_sys, check

    with Store() as store:
        store.write_config(title_screen="Y")
        store.write("DOOR.SYS", door_sys(com="COM1:"))
        with Session(store, ["DOOR.SYS", "PORT:STD:0"]) as s:
            s.wait_for("Press (Enter) to continue")
            s.send("\\r")
            s.wait_for("Enter Selection - ")
            s.send("8\\r")
            check(s.wait_exit() == 0, "qmart ends with status 0")

Three ways of reaching the door (Session's `line`):
  "std"    the caller is qmart's standard input and output (PORT:STD:0): the
           caller's screen is s.screen; there is no local screen.
  "tty"    the caller is on a separate pseudo-terminal pair handed over as
           PORT:TTY:<path> (added to the arguments by the harness); s.screen is
           the caller's screen and s.local the sysop's local screen.
  "local"  a local session: s.screen is the sysop's local screen.

The sysop's console program: Console(store, ["3"]) runs qmart-console on a
pseudo-terminal of its own, attached to node 3 (its screen is c.screen, read
as UTF-8); the keys of a sysop's terminal are in KEYS.

Environment: QM_BIN (the programs), QM_SOURCE (the source tree).  Tests run
with Debian's /usr/bin/python3 (python3-pexpect, python3-pyte).
"""

import codecs
import os
import select
import shutil
import signal
import struct
import sys
import tempfile
import time

import pexpect

import pyte

from faketime_leftovers import clear_faketime_leftovers
from test_log import TestLog

QM_BIN = os.environ.get("QM_BIN", "")
QM_SOURCE = os.environ.get("QM_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
FIXTURES = os.path.join(QM_SOURCE, "door", "tests", "fixtures")

ROWS, COLS = 25, 80


class TestFailure(Exception):
    pass


def check(condition, what):
    """Fails the test with a clear message unless `condition` holds."""
    if not condition:
        raise TestFailure(what)


def run_tests(*tests):
    """Runs test functions in order, prints each result; exits non-zero on the first failure."""
    for test in tests:
        try:
            test()
        except TestFailure as e:
            print(f"FAIL {test.__name__}: {e}")
            sys.exit(1)
        print(f"ok   {test.__name__}")


# ---- Drop files --------------------------------------------------------------

def crlf_lines(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def door_sys(com="COM1:", speed="14400", node="1", name="JOHN Q PUBLIC", city="SPRINGFIELD, IL",
             minutes="60", graphics="GR", record="42"):
    """A 52-line DOOR.SYS; COM0: makes the session local."""
    lines = [com, speed, "8", node, "38400", "Y", "N", "N", "N", name, city, "217 555-0100",
             "217 555-0199", "SECRET", "110", "27", "03-14-94", str(int(minutes) * 60), minutes,
             graphics, "24", "N", "1,2,3", "1", "12-31-99", record, "Z", "10", "20", "0", "9999",
             "01-01-60", "C:\\PCB\\MAIN", "C:\\PCB\\GEN", "SYSOP SAM", "JQP", "23:59", "Y", "Y",
             "Y", "7", "0", "03-14-94", "10:00", "09:00", "99", "1", "100", "200", "Comment", "3",
             "4"]
    return crlf_lines(lines)


# ---- The store directory -----------------------------------------------------

QMART_CNF_SIZE = 1377
TITLE_SCREEN_OFFSET = 1012


CK_DAT_SIZE = 281
# CK.DAT's slots: name -> (offset, size); each holds a NUL-terminated text.
CK_DAT_SLOTS = {
    "merchant_id": (0, 6), "check_memo": (6, 41), "verify_code": (47, 2), "guarantee_code": (49, 2),
    "entered_by": (51, 4), "record_checks": (55, 2), "check_text": (57, 41), "type_switch": (98, 2),
    "irq_number": (100, 2), "port_number": (102, 2), "line_speed": (104, 7), "service_phone": (111, 26),
    "modem_init": (137, 26), "login_name": (163, 26), "conference": (189, 5),
    "archive_directory": (198, 81), "bank_details": (279, 2),
}


class Store:
    """A scratch store directory, removed at the end.  It starts with an empty
    CK.DAT (qmart ends the call without one; write_ck_dat() fills it) and an
    empty category list QMART.CAT (without one the directory is no store and
    a call ends with status 2).  store.log is the system log of the programs
    that Sessions run in it (test_log.py)."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qmart-store-")
        self.log = TestLog()
        self.write_ck_dat()
        self.write("QMART.CAT", b"")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)
        self.log.close()

    def path(self, name):
        return os.path.join(self.dir, *name.replace("\\", "/").split("/"))

    def write(self, name, data):
        """Writes a file (bytes, or text written with CR LF line ends in CP437)."""
        if isinstance(data, str):
            data = data.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp437")
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def copy_fixture(self, fixture, name):
        """Copies door/tests/fixtures/<fixture>/<name> into the store."""
        shutil.copy(os.path.join(FIXTURES, fixture, name), self.path(name))

    def write_ck_dat(self, **fields):
        """CK.DAT with the given fields (names as in CK_DAT_SLOTS), the rest empty."""
        record = bytearray(CK_DAT_SIZE)
        for name, value in fields.items():
            offset, size = CK_DAT_SLOTS[name]
            data = value.encode("cp437")[:size - 1]
            record[offset:offset + len(data)] = data
        self.write("CK.DAT", bytes(record))

    def write_config(self, title_screen="Y"):
        """A QMART.CNF holding only the title-screen field."""
        record = bytearray(QMART_CNF_SIZE)
        value = title_screen.encode("ascii")[:12]
        record[TITLE_SCREEN_OFFSET:TITLE_SCREEN_OFFSET + len(value)] = value
        self.write("QMART.CNF", bytes(record))


# ---- Screens -----------------------------------------------------------------

class BbsScreen(pyte.Screen):
    """An 80 x 25 BBS terminal: like ANSI.SYS and SyncTERM, clearing the whole
    screen (ESC [2J) also homes the cursor.  pyte keeps no blink: this screen
    records blink (SGR 5, off with 25) in a cell's strikethrough, which no
    program of the suite sends."""

    def select_graphic_rendition(self, *attrs, **kwargs):
        attrs = tuple({5: 9, 25: 29}.get(a, a) for a in attrs)
        super().select_graphic_rendition(*attrs, **kwargs)

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how == 2:
            self.cursor_position(1, 1)


class Terminal:
    """A pyte screen fed from a byte stream, keeping the raw bytes too.  The
    caller's terminal reads CP437 (as BBS terminals do); the sysop's local
    screen is a UTF-8 terminal."""

    def __init__(self, encoding="cp437"):
        self.screen = BbsScreen(COLS, ROWS)
        self.stream = pyte.Stream(self.screen)
        self.decoder = codecs.getincrementaldecoder(encoding)(errors="replace")
        self.raw = bytearray()

    def feed(self, data):
        self.raw += data
        self.stream.feed(self.decoder.decode(data))

    def text(self):
        return "\n".join(self.screen.display)

    def row(self, n):
        """Row n (1-based) as text."""
        return self.screen.display[n - 1]

    def cell(self, row, col):
        """The pyte character at (row, col), 1-based: .data, .fg, .bg, .bold,
        and blink as .strikethrough (see BbsScreen)."""
        return self.screen.buffer[row - 1][col - 1]

    def cursor(self):
        """The cursor as (row, col), 1-based."""
        return self.screen.cursor.y + 1, self.screen.cursor.x + 1

    def find(self, text):
        """(row, col) of the first occurrence of text on the screen, or None."""
        for i, line in enumerate(self.screen.display):
            col = line.find(text)
            if col >= 0:
                return i + 1, col + 1
        return None


# ---- A session ---------------------------------------------------------------

class Session:
    """qmart running for one caller.

    args: qmart's arguments (the drop file's name first).  line: "std", "tty"
    or "local" (see the module's notes).  faketime: a libfaketime setting such as
    "+0 x20" to speed the clock up.  env: extra environment.
    """

    def __init__(self, store, args, line="std", faketime=None, env=None, program="qmart",
                 cols=COLS, rows=ROWS):
        self.store = store
        self.line = line
        self.caller_fd = None
        # The caller's screen (std, tty) or the sysop's (local), and the
        # sysop's screen in a tty session.
        self.screen_term = Terminal("utf-8" if line == "local" else "cp437")
        self.local_term = Terminal("utf-8")
        args = list(args)
        if line == "tty":
            self.caller_fd, slave_fd = os.openpty()
            self.slave_path = os.ttyname(slave_fd)
            os.close(slave_fd)
            args.append("PORT:TTY:" + self.slave_path)
        command = os.path.join(QM_BIN, program)
        full_env = dict(os.environ)
        full_env.setdefault("LANG", "C")
        # libfaketime is preloaded ahead of the sanitizer runtime.
        full_env["ASAN_OPTIONS"] = full_env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        if getattr(store, "log", None):
            full_env.update(store.log.environment())
        if env:
            full_env.update(env)
        if faketime:
            clear_faketime_leftovers()
            args = ["-f", faketime, command] + args
            command = "faketime"
        self.child = pexpect.spawn(command, args, cwd=store.dir, env=full_env,
                                   dimensions=(rows, cols))
        self.exit_status = None
        self.process_eof = False  # the program's terminal reported its end

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # The caller's screen in std and tty sessions; the sysop's in local ones.
    @property
    def screen(self):
        return self.screen_term

    @property
    def local(self):
        return self.local_term

    def close(self):
        if self.caller_fd is not None:
            try:
                os.close(self.caller_fd)
            except OSError:
                pass
            self.caller_fd = None
        try:
            if self.child.isalive():
                self.child.terminate(force=True)
            if not self.child.closed:
                self.child.close()
        except Exception:
            pass

    # ---- moving bytes

    def _caller_term(self):
        return self.screen_term

    def _process_term(self):
        return self.local_term if self.line == "tty" else self.screen_term

    def pump(self, seconds=0.05):
        """Reads whatever arrives within `seconds`."""
        end = time.monotonic() + seconds
        while True:
            fds = []
            if self.child.child_fd is not None and self.child.child_fd >= 0 and not self.child.closed:
                fds.append(self.child.child_fd)
            if self.caller_fd is not None:
                fds.append(self.caller_fd)
            left = end - time.monotonic()
            if left <= 0 or not fds:
                return
            ready, _, _ = select.select(fds, [], [], left)
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if fd == self.caller_fd:
                    if data:
                        self._caller_term().feed(data)
                    else:
                        self.caller_fd_eof = True
                        return
                else:
                    if data:
                        self._process_term().feed(data)
                    else:
                        self.process_eof = True
                        return

    def send(self, data):
        """Types bytes (or text) as the caller; in a local session, at the sysop's keyboard."""
        if isinstance(data, str):
            data = data.encode("cp437")
        if self.line == "tty":
            os.write(self.caller_fd, data)
        else:
            self.child.send(data)

    def send_local(self, data):
        """Types at the sysop's keyboard (tty and local sessions)."""
        if isinstance(data, str):
            data = data.encode("cp437")
        self.child.send(data)

    def wait_for(self, text, timeout=10, term=None):
        """Waits until `text` shows on the screen (the caller's unless term is given)."""
        term = term or self.screen_term
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if term.find(text):
                return term.find(text)
            if self.exit_status is not None or not self.child.isalive():
                self.pump(0.2)
                break
            self.pump(0.05)
        if term.find(text):
            return term.find(text)
        raise TestFailure(f"{text!r} did not appear within {timeout}s; the screen holds:\n{term.text()}")

    def wait_raw(self, data, timeout=10, term=None):
        """Waits until the raw byte stream holds `data`; returns its position."""
        term = term or self.screen_term
        if isinstance(data, str):
            data = data.encode("cp437")
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            pos = term.raw.find(data)
            if pos >= 0:
                return pos
            if not self.child.isalive():
                self.pump(0.2)
                break
            self.pump(0.05)
        pos = term.raw.find(data)
        if pos >= 0:
            return pos
        raise TestFailure(f"{data!r} was not sent within {timeout}s; the last bytes were {bytes(term.raw[-300:])!r}")

    def quiet(self, seconds):
        """Reads for `seconds` and returns how many bytes the caller got meanwhile."""
        before = len(self.screen_term.raw)
        self.pump(seconds)
        return len(self.screen_term.raw) - before

    def wait_exit(self, timeout=20):
        """Waits for qmart to end; returns its exit status (128 + n for a signal)."""
        end = time.monotonic() + timeout
        while self.child.isalive() and time.monotonic() < end:
            self.pump(0.1)
        # What the program wrote last may still wait in the terminal: read
        # it to the end (a long output can take more than one read).
        self.process_eof = False
        drained = time.monotonic() + 5
        while not self.process_eof and self.child.child_fd >= 0 and time.monotonic() < drained:
            self.pump(0.1)
        if self.child.isalive():
            raise TestFailure(f"qmart still runs after {timeout}s; the screen holds:\n{self.screen_term.text()}")
        if self.child.signalstatus is not None:
            self.exit_status = 128 + self.child.signalstatus
        else:
            self.exit_status = self.child.exitstatus
        return self.exit_status

    def hang_up(self):
        """The caller drops the line: the caller's side of the line is closed."""
        if self.line == "tty":
            os.close(self.caller_fd)
            self.caller_fd = None
        else:
            # Closing the terminal's master side hangs the line up; qmart gets
            # SIGHUP and end of file.  The descriptor is closed through the
            # file object that owns it: closed behind its back, the object
            # would close the number again later, when it may belong to
            # another session.
            self.child.ptyproc.fileobj.close()
            self.child.child_fd = -1
            self.child.closed = True

    # ---- common steps

    def pass_title(self, timeout=10):
        """Waits for the pause after the title and answers it."""
        self.wait_for("Press (Enter) to continue", timeout)
        self.send("\r")
        self.wait_for("Enter Selection - ", timeout)


def skip_receipt_download(s, timeout=10):
    """After a confirmed order the store offers the receipt's download; this
    leaves that dialogue with F.  An order that was not recorded offers none:
    then the main menu is already there."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if s.screen.find("Download the Receipt") and s.screen.find("Enter your selection?"):
            s.send("F\r")
            return
        if s.screen.find("Enter Selection - "):
            return
        s.pump(0.05)
    raise TestFailure(f"neither the receipt's download nor the menu came; the screen holds:\n{s.screen.text()}")


# ---- The sysop's console program -------------------------------------------

# What an xterm sends for the sysop's keys.
KEYS = {
    "F3": "\x1bOR", "F4": "\x1bOS", "F5": "\x1b[15~", "F7": "\x1b[18~", "F8": "\x1b[19~",
    "F9": "\x1b[20~", "F10": "\x1b[21~", "Alt-H": "\x1bh", "Alt-N": "\x1bn", "Alt-X": "\x1bx",
    "Esc": "\x1b", "detach": "\x1d",
}

# pyte's colour names in PC order.
PC_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


def pc_attr(cell):
    """The PC attribute a pyte cell shows (foreground, bright, background, blink)."""
    fg = PC_COLOURS.index(cell.fg) if cell.fg in PC_COLOURS else 7
    bg = PC_COLOURS.index(cell.bg) if cell.bg in PC_COLOURS else 0
    return fg | (0x08 if cell.bold else 0) | (bg << 4) | (0x80 if cell.strikethrough else 0)


class Console:
    """qmart-console on a pseudo-terminal of its own, in the store's directory.
    args: its arguments (a node to attach to, or none to list).  session: the
    call it watches, whose caller's screen is read too while the console
    waits (so the door never waits for a caller who does not read)."""

    def __init__(self, store, args, rows=ROWS, cols=COLS, env=None, user=None, session=None):
        self.term = Terminal("utf-8")
        self.session = session
        full_env = dict(os.environ)
        full_env.setdefault("LANG", "C.UTF-8")
        if env:
            full_env.update(env)
        command, argv = os.path.join(QM_BIN, "qmart-console"), list(args)
        if user is not None:  # another user of the machine (needs root)
            argv = [f"--reuid={user}", f"--regid={user}", "--clear-groups", command] + argv
            command = "setpriv"
        self.child = pexpect.spawn(command, argv, cwd=store.dir, env=full_env, dimensions=(rows, cols))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    @property
    def screen(self):
        return self.term

    def close(self):
        try:
            if self.child.isalive():
                self.child.terminate(force=True)
            self.child.close()
        except Exception:
            pass

    def pump(self, seconds=0.05):
        if self.session is not None and self.session.child.isalive():
            self.session.pump(0.005)
        end = time.monotonic() + seconds
        while not self.child.closed:
            left = end - time.monotonic()
            if left <= 0:
                return
            try:
                self.term.feed(self.child.read_nonblocking(65536, timeout=left))
            except pexpect.TIMEOUT:
                return
            except pexpect.EOF:
                return

    def send(self, data):
        """Types at the console: text, or a key's name from KEYS."""
        self.child.send(KEYS.get(data, data))

    def wait_for(self, text, timeout=10, row=None):
        """Waits until text shows on the console's screen (in `row`, when given)."""
        end = time.monotonic() + timeout
        while True:
            found = self.term.find(text) if row is None else (text in self.term.row(row))
            if found:
                return found
            if time.monotonic() > end or not self.child.isalive():
                break
            self.pump(0.05)
        self.pump(0.1)
        found = self.term.find(text) if row is None else (text in self.term.row(row))
        if found:
            return found
        raise TestFailure(f"{text!r} did not appear on the console within {timeout}s; it shows:\n{self.term.text()}")

    def wait_until(self, condition, what, timeout=10):
        """Waits until condition() holds for the console's screen."""
        end = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > end:
                raise TestFailure(f"{what}: not so within {timeout}s; the console shows:\n{self.term.text()}")
            self.pump(0.05)

    def wait_exit(self, timeout=10):
        """Waits for qmart-console to end; returns its exit status."""
        end = time.monotonic() + timeout
        while self.child.isalive() and time.monotonic() < end:
            self.pump(0.1)
        self.pump(0.1)
        if self.child.isalive():
            raise TestFailure(f"qmart-console still runs after {timeout}s; it shows:\n{self.term.text()}")
        self.child.close()
        return self.child.exitstatus if self.child.signalstatus is None else 128 + self.child.signalstatus

    def output(self):
        """Everything it wrote, as text."""
        return self.term.raw.decode("utf-8", "replace")


def wait_for_socket(store, node, timeout=10):
    """Waits until the door of `node` serves its console socket; returns its path."""
    path = store.path(f"qmart-console-{node}.sock")
    end = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > end:
            raise TestFailure(f"{path} did not appear within {timeout}s")
        time.sleep(0.02)
    return path


def pcb_int16(image, offset):
    return struct.unpack_from("<h", image, offset)[0]
