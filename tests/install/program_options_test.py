"""--help and --version of every program, typed at a terminal as a sysop
would: the answer on standard output, exit status 0, and nothing else done
first (no screen cleared, no terminal mode changed, no file written)."""

import os
import shutil
import subprocess
import tempfile

import pexpect

from install_fixture import PROGRAMS, project_version
from qmart_harness import QM_BIN, check, run_tests


def on_terminal(program, *args):
    """Runs a program on a pseudo-terminal in an empty directory; returns its
    exit status, everything it wrote, and what it left in the directory."""
    work = tempfile.mkdtemp(prefix="qm-options-")
    try:
        child = pexpect.spawn(os.path.join(QM_BIN, program), list(args), cwd=work, timeout=20)
        output = child.read()
        child.close()
        return child.exitstatus, output, os.listdir(work)
    finally:
        shutil.rmtree(work)


def piped(program, *args, stdout=subprocess.PIPE):
    return subprocess.run([os.path.join(QM_BIN, program), *args], stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=20)


def test_version_of_every_program():
    version = project_version()
    for program in PROGRAMS:
        status, output, left = on_terminal(program, "--version")
        check(status == 0, f"{program} --version exits 0 (got {status})")
        check(output == f"{program} (Quillmart) {version}\r\n".encode(),
              f"{program} --version prints its name and the build's version: {output!r}")
        check(left == [], f"{program} --version writes no file: {left}")


def test_help_of_every_program():
    for program in PROGRAMS:
        status, output, left = on_terminal(program, "--help")
        text = output.decode("utf-8", "replace")
        check(status == 0, f"{program} --help exits 0 (got {status}): {text[:200]!r}")
        check(text.startswith(f"Usage: {program} ") and "--version" in text and "Exit status" in text,
              f"{program} --help gives its usage, its options and its exit status: {text[:300]!r}")
        check(b"\x1b" not in output and b"\a" not in output,
              f"{program} --help answers before touching the screen: {output[:80]!r}")
        check(left == [], f"{program} --help writes no file: {left}")
        short = on_terminal(program, "-h")
        check(short[:2] == (0, output), f"{program} -h is --help")


def test_answers_on_standard_output_and_fails_when_it_cannot_write():
    for program in PROGRAMS:
        for option in ("--help", "--version"):
            result = piped(program, option)
            check(result.returncode == 0 and result.stdout and result.stderr == b"",
                  f"{program} {option}: status {result.returncode}, stderr {result.stderr!r}")
            with open("/dev/full", "wb") as full:
                result = piped(program, option, stdout=full)
            check(result.returncode != 0, f"{program} {option} into a full disk reports the failure")


def test_option_after_other_arguments():
    # A sysop who adds --help to a command line he is unsure of gets the help,
    # not a call, a conversion or a dialled modem.
    for program, args in (("qmart", ["DOOR.SYS", "--help"]), ("2qmart", ["INGRAM", ".20", "--help"]),
                          ("wiredrop", ["/nonexistent", "5", "--version"])):
        status, output, left = on_terminal(program, *args)
        check(status == 0 and output.startswith((b"Usage: " + program.encode(), program.encode() + b" (Quillmart)")),
              f"{program} {args}: {status} {output[:100]!r}")


if __name__ == "__main__":
    run_tests(test_version_of_every_program, test_help_of_every_program,
              test_answers_on_standard_output_and_fails_when_it_cannot_write, test_option_after_other_arguments)
