"""Telnet peers for the socket doors' end-to-end tests.

  TelnetBbs         a test BBS: listens on a local TCP port, negotiates
                    character mode as BBS software does, writes DOOR32.SYS
                    with the accepted socket's descriptor number and starts
                    the door with that descriptor inherited; after the door it
                    writes a line of its own on the connection.
  TelnetlibCaller   a caller through Python's telnetlib (an independent telnet
                    implementation), agreeing to ECHO, SGA and BINARY; its
                    decoded bytes feed a pyte screen.
  ProgramCaller     the `telnet` client program on a pseudo-terminal, read
                    through pyte as a caller's screen.
  WireCaller        a terminal program's own small telnet layer on a plain
                    socket, 8-bit clean both ways, for file transfers.
  Listener          a door behind a TCP listener of its own: telnetd, socat or
                    systemd-socket-activate, started by a command line.

Every caller has wait_for(text), wait_raw(bytes), send(bytes), pump(s),
quiet(s) and .screen (a qmart_harness.Terminal); a door started here has
wait_exit().
"""

import os
import select
import socket
import subprocess
import threading
import time
import warnings

import pexpect

from qmart_harness import QM_BIN, ROWS, COLS, Terminal, TestFailure, check, crlf_lines

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import telnetlib

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA = 0, 1, 3
NEGOTIATION = {DO: "DO", DONT: "DONT", WILL: "WILL", WONT: "WONT"}


def door_env():
    env = dict(os.environ)
    env.setdefault("LANG", "C")
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    return env


def door32_sys(comm="2", handle="0", speed="38400", name="MARY SMITH", alias="SHOPPER", minutes="60",
               emulation="1", node="3", lines=11):
    """A DOOR32.SYS (CR LF lines); `lines` cuts it short."""
    fields = [comm, handle, speed, "Quillmart Test BBS 1.0", "42", name, alias, "110", minutes, emulation, node]
    return crlf_lines(fields[:lines])


# ---- Screens fed from a byte stream ------------------------------------------

class ScreenReader:
    """wait_for / wait_raw / quiet over a Terminal fed by self._read_some()."""

    def __init__(self):
        self.screen = Terminal("cp437")
        self.closed = False

    def _read_some(self, seconds):
        raise NotImplementedError

    def pump(self, seconds=0.05):
        end = time.monotonic() + seconds
        while not self.closed:
            left = end - time.monotonic()
            if left <= 0:
                return
            data = self._read_some(left)
            if data:
                self.screen.feed(data)

    def wait_for(self, text, timeout=15):
        end = time.monotonic() + timeout
        while time.monotonic() < end and not self.screen.find(text):
            if self.closed:
                break
            self.pump(0.05)
        if self.screen.find(text):
            return self.screen.find(text)
        raise TestFailure(f"{text!r} did not appear within {timeout}s; the screen holds:\n{self.screen.text()}")

    def wait_raw(self, data, timeout=15):
        if isinstance(data, str):
            data = data.encode("cp437")
        end = time.monotonic() + timeout
        while time.monotonic() < end and self.screen.raw.find(data) < 0:
            if self.closed:
                break
            self.pump(0.05)
        pos = self.screen.raw.find(data)
        if pos >= 0:
            return pos
        raise TestFailure(f"{data!r} did not arrive within {timeout}s; the last bytes were {bytes(self.screen.raw[-300:])!r}")

    def quiet(self, seconds):
        before = len(self.screen.raw)
        self.pump(seconds)
        return len(self.screen.raw) - before

    def answer(self, text, then):
        """Types a line and waits for what follows."""
        self.send(text + "\r")
        return self.wait_for(then)


class TelnetlibCaller(ScreenReader):
    """A caller through telnetlib.  It agrees to the options a BBS asks for
    (ECHO, SGA, BINARY), refuses the rest, and logs every negotiation it gets
    as (verb, option) after `mark_handover()` was called."""

    def __init__(self, port, host="127.0.0.1", receive_buffer=None):
        super().__init__()
        self.log = []
        self.logging = False
        self.tn = telnetlib.Telnet()
        self.tn.set_option_negotiation_callback(self._negotiate)
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer:  # a small window: little of the door's output on its way
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        sock.settimeout(10)
        sock.connect((host, port))
        self.tn.host, self.tn.port, self.tn.sock = host, port, sock

    def _negotiate(self, sock, cmd, opt):
        cmd = cmd[0] if cmd else -1  # telnetlib hands over one-byte strings
        if cmd not in NEGOTIATION:
            return
        option = opt[0] if opt else -1
        if self.logging:
            self.log.append((NEGOTIATION[cmd], option))
        agree = option in (BINARY, ECHO, SGA)
        if cmd == DO:
            reply = WILL if agree and option != ECHO else WONT
        elif cmd == WILL:
            reply = DO if agree else DONT
        else:
            return
        sock.sendall(bytes([IAC, reply, option]))

    def mark_handover(self):
        self.log = []
        self.logging = True

    def _read_some(self, seconds):
        try:
            ready, _, _ = select.select([self.tn.get_socket()], [], [], seconds)
        except (OSError, ValueError):
            self.closed = True
            return b""
        try:
            # telnetlib reads 50 bytes a time; a bounded number of reads keeps
            # an endless listing from holding the test here.
            for _ in range(400):
                if not ready or self.tn.eof:
                    break
                self.tn.fill_rawq()
                self.tn.process_rawq()
                ready = self.tn.sock_avail()
            return self.tn.read_very_lazy()
        except EOFError:
            self.closed = True
            return b""

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("cp437")
        self.tn.write(data)  # doubles IAC bytes

    def send_raw(self, data):
        self.tn.get_socket().sendall(data)

    def hang_up(self):
        self.tn.close()
        self.closed = True


class ProgramCaller(ScreenReader):
    """The `telnet` program on a pseudo-terminal: 8-bit clean, no escape key."""

    def __init__(self, port, host="127.0.0.1"):
        super().__init__()
        self.child = pexpect.spawn("telnet", ["-8", "-E", host, str(port)], dimensions=(ROWS, COLS),
                                   env={"TERM": "ansi", "PATH": os.environ.get("PATH", "/usr/bin:/bin")})

    def _read_some(self, seconds):
        try:
            return self.child.read_nonblocking(65536, timeout=seconds)
        except pexpect.TIMEOUT:
            return b""
        except pexpect.EOF:
            self.closed = True
            return b""

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("cp437")
        self.child.send(data)

    def close(self):
        if self.child.isalive():
            self.child.terminate(force=True)
        self.child.close()


class WireCaller(ScreenReader):
    """A BBS terminal program's own telnet layer, as those that run ZMODEM
    over telnet have: it agrees to BINARY, ECHO and SGA and refuses the rest,
    undoes IAC IAC, drops commands and subnegotiations, and doubles 0xFF on
    the way out; every other byte passes as it is (telnetlib drops NUL and
    XON bytes, which a ZMODEM stream holds).  It is also the line a download
    fixture's receiver talks through: fileno(), recv() (decoded bytes, None
    once the connection closed) and send_wire()."""

    line = "telnet"

    def __init__(self, port, host="127.0.0.1"):
        super().__init__()
        self.sock = socket.create_connection((host, port), 10)
        self.state = "data"
        self.command = 0
        self.answered = set()

    def fileno(self):
        return self.sock.fileno()

    def _answer(self, command, option):
        agree = option in (BINARY, ECHO, SGA)
        if command == DO:
            reply = WILL if agree and option != ECHO else WONT
        elif command == WILL:
            reply = DO if agree else DONT
        else:
            return
        if (command, option) not in self.answered:
            self.answered.add((command, option))
            self.sock.sendall(bytes([IAC, reply, option]))

    def decode(self, raw):
        out = bytearray()
        at = 0
        while at < len(raw):
            if self.state == "data":
                iac = raw.find(IAC, at)
                out += raw[at:] if iac < 0 else raw[at:iac]
                if iac < 0:
                    break
                self.state, at = "iac", iac + 1
                continue
            b = raw[at]
            at += 1
            if self.state == "iac":
                if b == IAC:
                    out.append(IAC)
                    self.state = "data"
                elif b in NEGOTIATION:
                    self.command, self.state = b, "option"
                else:
                    self.state = "sb" if b == SB else "data"
            elif self.state == "option":
                self._answer(self.command, b)
                self.state = "data"
            elif self.state == "sb":
                self.state = "sb_iac" if b == IAC else "sb"
            else:  # "sb_iac"
                self.state = "data" if b == SE else "sb"
        return bytes(out)

    def recv(self):
        try:
            raw = self.sock.recv(65536)
        except OSError:
            raw = b""
        if not raw:
            self.closed = True
            return None
        return self.decode(raw)

    def _read_some(self, seconds):
        ready, _, _ = select.select([self.sock], [], [], seconds)
        return (self.recv() or b"") if ready else b""

    def send_wire(self, data):
        self.sock.sendall(data.replace(bytes([IAC]), bytes([IAC, IAC])))

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("cp437")
        self.send_wire(data)

    def hang_up(self):
        self.sock.close()
        self.closed = True


# ---- Doors and what starts them -----------------------------------------------

class Door:
    """A door process started by a test peer."""

    def __init__(self, proc):
        self.proc = proc

    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the door still runs after {timeout}s")

    def stderr(self):
        return self.proc.stderr.read().decode(errors="replace") if self.proc.stderr else ""

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def listening_socket():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(4)
    return s


def port_listening(port):
    """True when a TCP socket listens on the local port."""
    with open("/proc/net/tcp") as table:
        for row in table.readlines()[1:]:
            fields = row.split()
            if int(fields[1].split(":")[1], 16) == port and fields[3] == "0A":
                return True
    return False


def free_port():
    s = listening_socket()
    port = s.getsockname()[1]
    s.close()
    return port


class TelnetBbs:
    """A test BBS for one call.  start() runs in a thread: accept, negotiate,
    write DOOR32.SYS, start the door (program and arguments given; "{drop}" in
    them is the drop file's path), and once the door has ended write
    AFTER_DOOR on the connection and close it."""

    AFTER_DOOR = b"\r\nBack at the test BBS.\r\n"
    OFFER = bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, BINARY, IAC, DO, BINARY])

    def __init__(self, store, args=("{drop}",), program="qmart", drop="DOOR32.SYS", drop_fields=None):
        self.store = store
        self.program = program
        self.args = list(args)
        self.drop = drop
        self.drop_fields = drop_fields or {}
        self.listener = listening_socket()
        self.port = self.listener.getsockname()[1]
        self.door = None
        self.handed_over = threading.Event()
        self.finished = threading.Event()
        self.error = None
        self.thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        if self.door:
            self.door.kill()
        self.listener.close()

    def _negotiate(self, conn):
        """Offers character mode and answers the client until each offer is
        answered (or 3 s passed); refuses whatever the client asks."""
        conn.sendall(self.OFFER)
        waiting = {(WILL, ECHO), (WILL, SGA), (DO, SGA), (WILL, BINARY), (DO, BINARY)}
        buf = b""
        end = time.monotonic() + 3
        while waiting and time.monotonic() < end:
            ready, _, _ = select.select([conn], [], [], 0.1)
            if ready:
                data = conn.recv(4096)
                if not data:
                    return
                buf += data
            while True:
                at = buf.find(bytes([IAC]))
                if at < 0 or len(buf) < at + 3:
                    break
                cmd, opt = buf[at + 1], buf[at + 2]
                buf = buf[at + 3:] if cmd in NEGOTIATION else buf[at + 2:]
                if cmd in (DO, DONT):
                    if (WILL, opt) in waiting:
                        waiting.discard((WILL, opt))
                    elif cmd == DO:
                        conn.sendall(bytes([IAC, WONT, opt]))
                elif cmd in (WILL, WONT):
                    if (DO, opt) in waiting:
                        waiting.discard((DO, opt))
                    elif cmd == WILL:
                        conn.sendall(bytes([IAC, DONT, opt]))

    def _run(self):
        try:
            conn, _ = self.listener.accept()
            self._negotiate(conn)
            fd = conn.fileno()
            fields = dict(self.drop_fields)
            fields.setdefault("handle", str(fd))
            self.store.write(self.drop, door32_sys(**fields))
            drop_path = self.store.path(self.drop)
            argv = [os.path.join(QM_BIN, self.program)] + [a.replace("{drop}", drop_path) for a in self.args]
            proc = subprocess.Popen(argv, cwd=self.store.dir, pass_fds=(fd,), stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=door_env(),
                                    start_new_session=True)
            self.door = Door(proc)
            self.handed_over.set()
            proc.wait()
            try:
                conn.sendall(self.AFTER_DOOR)
            except OSError:
                pass
            conn.close()
        except Exception as e:  # reported by the test through wait_door()
            self.error = e
            self.handed_over.set()
        finally:
            self.finished.set()

    def wait_door(self, caller, timeout=15):
        """Waits until the door was started, the caller reading meanwhile (its
        client answers the BBS as it reads); returns the door."""
        end = time.monotonic() + timeout
        while not self.handed_over.is_set() and time.monotonic() < end:
            caller.pump(0.05)
        check(self.handed_over.is_set(), "the test BBS never started the door")
        if self.error:
            raise TestFailure(f"the test BBS failed: {self.error!r}")
        return self.door


class Listener:
    """A door behind a listener started by `argv` (with "{port}" replaced);
    waits until the port takes connections."""

    def __init__(self, argv, cwd, port=None):
        self.port = port or free_port()
        argv = [a.replace("{port}", str(self.port)) for a in argv]
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, env=door_env(), start_new_session=True)
        # Listening is read from the kernel's table: a trial connection would
        # start a door.
        end = time.monotonic() + 10
        while not port_listening(self.port):
            if self.proc.poll() is not None:
                raise TestFailure(f"{argv[0]} ended at once: {self.proc.stderr.read()!r}")
            if time.monotonic() > end:
                raise TestFailure(f"{argv[0]} does not listen on port {self.port}")
            time.sleep(0.05)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, 15)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, 9)
                self.proc.wait()
