"""2qmart on the sysop's terminal (a pseudo-terminal read through pyte): texts
at their rows and columns, the cursor hidden while it runs and shown again on
every way out, Ctrl-C at the question and a kill in the middle of a big list."""

import os
import signal
import time

import pexpect
import pyte

from converter_harness import (MSDATA_FIELDS, PROGRAM, check, equal, main, make_table,
                               msdata_record, pgdbf_count, index_walk, read_bytes,
                               read_catalog, record_count, run, write_raw_dbf)

HIDE = b"\x1b[?25l"
SHOW = b"\x1b[?25h"


def spawn(work, *args):
    child = pexpect.spawn(PROGRAM, list(args), cwd=work, dimensions=(25, 80),
                          env={"TERM": "ansi", "PATH": os.environ.get("PATH", "")})
    child.logfile_read = Capture()
    return child


class Capture:
    def __init__(self):
        self.data = b""

    def write(self, data):
        self.data += data

    def flush(self):
        pass


def screen_of(data):
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    stream.feed(data)
    return screen


def row(screen, number):
    return screen.display[number - 1]


def infotel_list(work):
    make_table(work, "PRICES.DBF", [
        ("BORLAND", "TP60", "TURBO PASCAL 6.0", "WITH TURBO VISION", 149.0),
        ("MICROSOFT", "QB45", "QUICKBASIC 4.5", "", 99.0),
        ("BORLAND", "TC20", "TURBO C++ 2.0", "WITH DEBUGGER", 199.0),
    ])


def positioned_output(work):
    infotel_list(work)
    equal(run(work, "INFOTEL", ".1")[0], 0, "first run")
    child = spawn(work, "INFOTEL", ".1")
    child.expect_exact(b"(N/y): ", timeout=30)
    child.send(b"y\r")
    child.expect(pexpect.EOF, timeout=60)
    child.close()
    equal(child.exitstatus, 0, "exit status")
    data = child.logfile_read.data
    check(data.find(HIDE) < data.find(b"Database Exists"), "cursor not hidden at the start")
    check(data.endswith(SHOW), f"cursor not shown again at the end: {data[-40:]!r}")

    # The progress rows as they stand when the category list begins.
    mid = screen_of(data[:data.index(b"Updating Category File") + 22])
    line = row(mid, 7)
    equal(line[0:17], "Total Records: 3 ", "row 7, column 1")
    equal(line[26:41], "Writing Record:", "row 7, column 27")
    equal(line[42:44], "6 ", "row 7, column 43: the last record number after appending")
    equal(line[52:67], "Memo's Written:", "row 7, column 53")
    equal(line[68:70], "1 ", "row 7, column 69: memos written before the last one")
    equal(row(mid, 9)[:22], "Updating Category File", "row 9")
    check(row(mid, 2).startswith("(Database Exists!) Append to the current QMART file? (N/y): y"),
          "question on row 2: " + row(mid, 2))

    final = screen_of(data)
    equal(row(final, 7).rstrip(), "Finished!!", "row 7 at the end")
    equal(row(final, 9).rstrip(), "Copy the following files to your Quillmart Directory:", "row 9")
    equal([row(final, n).rstrip() for n in range(11, 15)],
          ["QMART.DBF", "QMART.NDX", "QMART.DBT", "QMART.CAT"], "rows 11 to 14")
    check(not final.cursor.hidden, "pyte sees the cursor hidden at the end")
    equal(record_count(work), 6, "records after appending")


def ctrl_c_at_the_question(work):
    infotel_list(work)
    equal(run(work, "INFOTEL", ".1")[0], 0, "first run")
    before = {n: read_bytes(work, n) for n in os.listdir(work)}
    child = spawn(work, "INFOTEL", ".1")
    child.expect_exact(b"(N/y): ", timeout=30)
    child.sendintr()
    child.expect(pexpect.EOF, timeout=30)
    child.close()
    equal(child.signalstatus, signal.SIGINT, "ended by Ctrl-C")
    check(child.logfile_read.data.endswith(SHOW), "cursor not shown again after Ctrl-C")
    equal({n: read_bytes(work, n) for n in os.listdir(work)}, before, "files after Ctrl-C")


def ctrl_z_gives_the_cursor_back(work):
    infotel_list(work)
    equal(run(work, "INFOTEL", ".1")[0], 0, "first run")
    child = spawn(work, "INFOTEL", ".1")
    child.expect_exact(b"(N/y): ", timeout=30)
    mark = len(child.logfile_read.data)
    child.send(b"\x1a")
    # Stopped, the shell has its cursor; continued, it is hidden again.
    # (A pseudo-terminal's session has no job control, so the kernel may
    # let the program run on at once; the cursor must still come back.)
    time.sleep(0.3)
    os.kill(child.pid, signal.SIGCONT)
    child.expect_exact(HIDE, timeout=30)
    after = child.logfile_read.data[mark:]
    check(SHOW in after and after.index(SHOW) < after.rindex(HIDE),
          f"cursor not shown while stopped: {after!r}")
    child.send(b"n\r")
    child.expect(pexpect.EOF, timeout=60)
    child.close()
    equal(child.exitstatus, 0, "exit status after Ctrl-Z")
    check(child.logfile_read.data.endswith(SHOW), "cursor not shown at the end")


def usage_on_terminal(work):
    child = spawn(work)
    child.expect(pexpect.EOF, timeout=30)
    child.close()
    equal(child.exitstatus, 255, "exit status")
    data = child.logfile_read.data
    check(HIDE in data and data.endswith(SHOW), "cursor not restored after the usage text")
    check(b"Program Usage: 2QMART" in data, "no usage text")


def killed_while_converting(work):
    # A catalog is there; a big list is converted anew and the run is stopped
    # in the middle.  The new catalog is built beside the old one, so the old
    # one is left whole and nothing of the new one stays behind.
    make_table(work, "MSDATA.DBF", [(f"OLD {i}", 10.0 + i, "IBM", f"P{i}", 1.0, "") for i in range(3)])
    equal(run(work, "MERISEL", ".1")[0], 0, "the old catalog")
    old = {n: read_bytes(work, n) for n in ("QMART.DBF", "QMART.DBT", "QMART.NDX", "QMART.CAT")}
    os.remove(os.path.join(work, "MSDATA.DBF"))
    write_raw_dbf(os.path.join(work, "MSDATA.DBF"), MSDATA_FIELDS, 32767, msdata_record)
    child = spawn(work, "MERISEL", ".1")
    child.expect("Append to the current QMART file", timeout=60)
    child.send("n\r")
    # Nobody reads the terminal for a while, so the progress output fills it
    # and the program waits to write: the kill arrives in the middle.
    time.sleep(1.5)
    check(child.isalive(), "finished before it could be stopped")
    os.kill(child.pid, signal.SIGTERM)
    child.expect(pexpect.EOF, timeout=60)
    child.close()
    equal(child.signalstatus, signal.SIGTERM, "ended by the kill")
    check(child.logfile_read.data.endswith(SHOW), "cursor not shown again after the kill")
    check(b"Finished!!" not in child.logfile_read.data, "a stopped run says Finished")
    check(b"Writing Record:" in child.logfile_read.data, "stopped while converting")
    equal({n: read_bytes(work, n) for n in old}, old, "the old catalog")
    equal(record_count(work), 3, "records of the old catalog")
    equal(pgdbf_count(work), 3, "records seen by pgdbf")
    equal(len(index_walk(work)), 3, "index entries")
    equal([n for n in os.listdir(work) if n.startswith("QMART.new")], [], "nothing of the new catalog is left")


if __name__ == "__main__":
    main([positioned_output, ctrl_c_at_the_question, ctrl_z_gives_the_cursor_back,
          usage_on_terminal, killed_while_converting])
