"""wiredrop end to end: a whole successful call and upload through the modem
peer and lrzsz's rz, with a noisy line, and the files it leaves."""

import os
import subprocess
import tempfile

from harness import ModemPeer, Store, check, finish, run_wiredrop

LOGIN = ["TXT387", "TXT149", "TXT259", "TXT418", "TXT196", "TXT662", "TXT296", "TXT396"]
CONFERENCE = ["TXT328"]
UPLOAD = ["TXT396", "TXT238", "UPLOAD"]


def successful_run(debug, echo=False, elsewhere=False):
    """debug: the debug windows, with the settings' directories relative to
    the store, which is named relative to where wiredrop starts.  elsewhere:
    the same relative settings, with wiredrop started in an unrelated
    directory and given the store's absolute path, as cron and systemd run it."""
    label = "success%s%s%s" % (" (debug)" if debug else "", " (echoing line)" if echo else "",
                               " (started elsewhere)" if elsewhere else "")
    store = Store(modem_init="M1L0", relative=debug or elsewhere)
    ident = "PCB145" if echo else "PCB152"
    peer = ModemPeer(board=LOGIN + CONFERENCE + UPLOAD, garbage=not echo, echo=echo, ident=ident,
                     receive_dir=store.received)
    args = ["store", "1", "1"] if debug else None
    cwd = tempfile.mkdtemp(prefix="wiredrop-cwd-") if elsewhere else None
    status, out = run_wiredrop(store, peer, debug=debug, args=args, cwd=cwd)
    if cwd:
        check(os.listdir(cwd) == [], label + ": nothing made where it started: %r" % os.listdir(cwd))
        os.rmdir(cwd)
    check(status == 0, label + ": exit 0, got %s\n%s" % (status, out))
    check(peer.error is None, label + ": peer error %s" % peer.error)
    check(peer.commands[:3] == ["AT", "AT M1L0", "ATDT 555-0100"], label + ": modem commands %r" % peer.commands)
    answers = {}
    for prompt, answer in peer.answers:
        answers.setdefault(prompt, answer)
    check(answers.get("TXT149") == b" N;Q;NS ", label + ": TXT149 answer %r" % answers.get("TXT149"))
    check(answers.get("TXT259") == b"QUILL STORE 12345", label + ": login line %r" % answers.get("TXT259"))
    check(answers.get("TXT396") == b"J 7 ", label + ": conference join %r" % answers.get("TXT396"))
    uploads = [a for p, a in peer.answers if a.startswith(b"U ")]
    check(uploads == [b"U %s Z   " % store.zip_name.encode()], label + ": upload command %r" % uploads)
    check(answers.get("TXT238") == b"Checks ", label + ": description %r" % answers.get("TXT238"))
    check(peer.rz_status == 0, label + ": rz exit %s" % peer.rz_status)

    # The board got the ZIP; the archive holds the same ZIP; the table is gone.
    archived = os.path.join(store.archive, store.zip_name)
    got = os.path.join(store.received, store.zip_name.lower())
    if not os.path.exists(got):
        got = os.path.join(store.received, store.zip_name)
    check(os.path.exists(archived), label + ": archived ZIP present")
    check(os.path.exists(got) and open(got, "rb").read() == open(archived, "rb").read(),
          label + ": the board received the archived ZIP")
    check(store.zip_table(archived) == store.table_bytes, label + ": ZIP holds the table byte for byte")
    tested = subprocess.run(["unzip", "-tq", archived], capture_output=True, text=True)
    check(tested.returncode == 0, label + ": unzip finds the archive sound: " + tested.stdout + tested.stderr)
    check(store.files(store.qvd) == [], label + ": QVD directory empty, got %r" % store.files(store.qvd))
    if not debug:
        board = " - PCBoard 14.5 (Terse Mode ON)" if echo else " - PCBoard 15.2x (Terse Mode ON)"
        for text in ["Dialing QVD BBS  <Press ESC to cancel>", "Connecting", board,
                     "Performing Login Procedure", "Moving to upload area 7 [Successful]",
                     "Attempting to upload " + store.zip_name, "  - Uploading File Description",
                     "  - Uploading Database [Zmodem]", "  - Upload of Database Successful",
                     "  - Moved Database file to Archive", "Completed - Logging Off", "Thanks for using WireDrop!!!"]:
            check(text in out, label + ": shows %r" % text)
    if debug:
        check_debug_screen(out, label)
    sending = store.log.wait_for("sending %s (3 checks) from " % store.table_name)
    check(sending is not None and sending.program == "wiredrop" and sending.level == "info",
          label + ": the batch is logged before the call: %r" % store.log.all())
    done = store.log.wait_for("uploaded %s (3 checks) and archived it as %s" % (store.table_name, archived))
    check(done is not None and done.level == "notice" and done.text.startswith(
        "store %s: " % os.path.realpath(store.store)), label + ": the outcome is logged: %r" % store.log.all())
    check(not any("123456789" in line.text or "011000015" in line.text for line in store.log.all()),
          label + ": no bank number in the log")
    store.cleanup()
    return out


def check_debug_screen(out, label):
    """Debug mode draws three windows: messages in rows 1-11, the status
    line in reverse on row 12, the line's trace in rows 13-24."""
    import pyte
    screen = pyte.Screen(80, 25)
    pyte.ByteStream(screen).feed(out.encode("latin-1"))
    rows = screen.display
    messages = "\n".join(rows[0:11])
    trace = "\n".join(rows[12:24])
    check("Thanks for using WireDrop!!!" in messages, label + ": messages window\n" + messages)
    check("Moved Database file to Archive" in messages, label + ": success in messages window\n" + messages)
    check(all(screen.buffer[11][x].reverse for x in range(80)), label + ": status line in reverse")
    check("transferred @" in trace or "skipped" in trace, label + ": transfer report in trace\n" + trace)
    check("Thanks" not in trace, label + ": messages stay out of the trace window")


if __name__ == "__main__":
    successful_run(debug=False)
    successful_run(debug=True)
    successful_run(debug=False, elsewhere=True)
    finish()
