"""qmart-setup end to end: the example settings written, read back at their
byte offsets by this script's own layout table, dumped and written again to
the same bytes; refusals, hidden secrets, file modes and the command line."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

BIN = os.path.join(os.environ["QM_BIN"], "qmart-setup")
EXAMPLES = os.path.join(os.environ["QM_SOURCE"], "examples", "config")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(*args, cwd):
    return subprocess.run([BIN, *args], cwd=cwd, capture_output=True, text=True, timeout=30)


def slot(record, offset, size):
    """The text of a slot: up to its NUL, or the whole slot."""
    raw = record[offset:offset + size]
    return raw.split(b"\0", 1)[0].decode("cp437")


# Offsets and sizes as the store's documentation gives them, independent of the C++ tables.
CONFIG_EXPECTED = {
    (2, 81): "Harbour Lights Computer Supply",
    (164, 81): "Harbour Lights Merchant Services",
    (245, 81): "0.02",
    (326, 81): "0.0625",
    (488, 81): "MA",
    (577, 2): "Y",   # accept_visa
    (571, 2): "N",   # accept_diners_club
    (593, 2): "Y",   # accept_credit_card
    (595, 2): "N",   # pst_on_gst
    (601, 2): "Y",   # handling_cod
    (607, 81): "UPS Ground",
    (931, 81): "Pick up at the shop",
    (1012, 13): "Y",
    (1106, 13): "ARCHIVE.TPL",
    (1119, 13): "INVOICE.TPL",
    (1294, 81): "CHECKS\\",
    (1375, 2): "Y",
}
CHECK_EXPECTED = {
    (0, 6): "12345",
    (6, 41): "Harbour Lights order",
    (51, 4): "HLS",
    (55, 2): "Y",
    (104, 7): "38400",
    (163, 26): "HARBOUR LIGHTS",
    (189, 5): "7",
    (198, 81): "CHECKS\\SENT\\",
    (279, 2): "Y",
}
RESERVED = {"config": [(0, 2), (83, 81), (407, 81)], "check": [(194, 4)]}


def written_and_dumped_back(work, kind, text_name, record_name, size, expected, mode):
    text = os.path.join(work, text_name)
    shutil.copy(os.path.join(EXAMPLES, text_name), text)
    os.chmod(text, 0o600)
    result = run("write", kind, text, record_name, cwd=work)
    check(result.returncode == 0, f"write {kind}: exit {result.returncode}: {result.stderr}")
    path = os.path.join(work, record_name)
    record = open(path, "rb").read()
    check(len(record) == size, f"{record_name} is {len(record)} bytes, not {size}")
    for (offset, width), value in expected.items():
        got = slot(record, offset, width)
        check(got == value, f"{record_name} at {offset}: {got!r}, expected {value!r}")
    for offset, width in RESERVED[kind]:
        check(record[offset:offset + width] == b"\0" * width, f"{record_name}: reserved bytes at {offset} not NUL")
    check(stat.S_IMODE(os.stat(path).st_mode) == mode, f"{record_name} mode {oct(os.stat(path).st_mode)}")

    # Dump (file named in another case), write the dump, compare bytes.
    dumped = run("dump", kind, record_name.lower(), "--show-secrets", "-o", "dumped.txt", cwd=work)
    check(dumped.returncode == 0, f"dump {kind}: {dumped.stderr}")
    again = run("write", kind, "dumped.txt", "AGAIN.BIN", cwd=work)
    check(again.returncode == 0, f"write dumped {kind}: {again.stderr}")
    check(open(os.path.join(work, "AGAIN.BIN"), "rb").read() == record, f"{kind}: dump does not write back the same bytes")
    return record


def refusals(work):
    base = open(os.path.join(EXAMPLES, "qmart.cnf.txt"), encoding="utf-8").read()
    cases = [
        ("board_name", "board_name = " + "x" * 81, "board_name: too long: 81 characters, the field holds at most 80"),
        ("gst_rate", "gst_rate = 7%", "gst_rate: not a number"),
        ("gst_rate", "gst_rate = 1e300", "gst_rate: out of range: 1e300"),
        ("board_name", "board_name = QUILL\0MART", "board_name: a NUL byte cannot be stored"),
        ("accept_cod", "accept_cods = Y", "unknown field \"accept_cods\""),
    ]
    for field, line, message in cases:
        lines = base.splitlines()
        number = next(i for i, text in enumerate(lines) if text.startswith(field + " "))
        lines[number] = line
        with open(os.path.join(work, "bad.txt"), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
        if os.path.exists(os.path.join(work, "BAD.CNF")):
            os.remove(os.path.join(work, "BAD.CNF"))
        result = run("write", "config", "bad.txt", "BAD.CNF", cwd=work)
        check(result.returncode == 1, f"{line!r}: exit {result.returncode}")
        check(f"bad.txt:{number + 1}: " in result.stderr and message in result.stderr,
              f"{line!r}: message was {result.stderr!r}")
        check(not os.path.exists(os.path.join(work, "BAD.CNF")), f"{line!r}: a refused text still wrote the file")

    # A refused write leaves the old file alone.
    before = open(os.path.join(work, "QMART.CNF"), "rb").read()
    run("write", "config", "bad.txt", "QMART.CNF", cwd=work)
    check(open(os.path.join(work, "QMART.CNF"), "rb").read() == before, "refused write changed QMART.CNF")


def secrets_and_command_line(work):
    hidden = run("dump", "check", cwd=work)
    check(hidden.returncode == 0 and "12345" not in hidden.stdout and "(hidden" in hidden.stdout,
          "dump shows the merchant identifier without --show-secrets")
    shown = run("dump", "check", "CK.DAT", "--show-secrets", "-o", "secret.txt", cwd=work)
    check(shown.returncode == 0, "dump --show-secrets -o failed")
    check(stat.S_IMODE(os.stat(os.path.join(work, "secret.txt")).st_mode) == 0o600, "dump with secrets not 0600")
    check("merchant_id       = 12345" in open(os.path.join(work, "secret.txt")).read(), "secret not in the shown dump")

    short = os.path.join(work, "SHORT.CNF")
    with open(short, "wb") as out:
        out.write(open(os.path.join(work, "QMART.CNF"), "rb").read()[:700])
    result = run("dump", "config", "SHORT.CNF", cwd=work)
    check(result.returncode == 0 and "shorter than 1377" in result.stderr, f"short file: {result.stderr!r}")
    check("board_name              = Harbour Lights Computer Supply" in result.stdout, "short file lost its first fields")
    check("checks_location         =\n" in result.stdout, "short file: missing field not empty")

    for args, status, text in [
        (["--help"], 0, "qmart-setup write KIND TEXT-FILE"),
        (["dump", "config", "NOSUCH.CNF"], 1, "cannot read NOSUCH.CNF"),
        (["write", "config", "nosuch.txt"], 1, "cannot read nosuch.txt"),
        (["dump", "weights"], 2, "unknown record kind"),
        (["frobnicate"], 2, "unknown command"),
        ([], 2, "no command"),
        (["write", "config", "--show-secrets", "x.txt"], 2, "belong to dump"),
        (["fields", "ck.dat"], 0, "archive_directory"),
    ]:
        result = run(*args, cwd=work)
        check(result.returncode == status and text in result.stdout + result.stderr,
              f"{args}: exit {result.returncode}, output {result.stdout + result.stderr!r}")


def main():
    work = tempfile.mkdtemp(prefix="qm-setup-")
    try:
        written_and_dumped_back(work, "config", "qmart.cnf.txt", "QMART.CNF", 1377, CONFIG_EXPECTED, 0o644)
        written_and_dumped_back(work, "check", "ck.dat.txt", "CK.DAT", 281, CHECK_EXPECTED, 0o600)
        refusals(work)
        secrets_and_command_line(work)
    finally:
        shutil.rmtree(work)
    if failures:
        print(f"{len(failures)} failure(s)")
        sys.exit(1)
    print("qmart-setup end to end: all passed")


if __name__ == "__main__":
    main()
