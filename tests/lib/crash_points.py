"""Kills a real program at each system call that changes a file, with
strace's fault injection, so a crash test can show what every such moment
leaves behind.

A first run under strace lists the program's file-changing calls (openat
that may create or write, write and pwrite64 on regular files, fsync,
fdatasync, rename, link, unlink, mkdir, rmdir, ftruncate).  Each listed call
is then reached again in a fresh run and the program is killed (SIGKILL) on
entering it, before it takes effect: the same syscall name counted the same
way ("inject=pwrite64:signal=KILL:when=7"), which picks the same call as long
as the program makes its calls in the same order.

    points = file_changing_calls(argv, cwd=work)
    for point in points:
        reset(work)
        status = run_killed_at(argv, point, cwd=work)
        check(status == 137, ...)
        ... check what the files hold ...
"""

import os
import re
import subprocess
import tempfile

# Calls that can change a file, and those of them that always do.
WATCHED = ("openat", "write", "pwrite64", "fsync", "fdatasync", "rename", "renameat", "renameat2",
           "link", "linkat", "unlink", "unlinkat", "mkdir", "mkdirat", "rmdir", "ftruncate")
WRITES_THROUGH_DESCRIPTOR = ("write", "pwrite64", "fsync", "fdatasync", "ftruncate")

_LINE = re.compile(r"^(?:\d+ +)?(?P<name>\w+)\((?P<args>.*)\) += (?P<result>-?\d+)")
_FD_PATH = re.compile(r"^\d+<(?P<path>[^>]*)>")


class Point:
    """One file-changing call: its syscall name, which occurrence of that name
    it is (from 1), and the line strace wrote for it."""

    def __init__(self, name, nth, line):
        self.name, self.nth, self.line = name, nth, line

    def __repr__(self):
        return "%s #%d: %s" % (self.name, self.nth, self.line[:160])


_QUOTED = re.compile(r'"([^"]*)"')


def _changes_a_file(name, args):
    if name not in WRITES_THROUGH_DESCRIPTOR:
        # Shared memory and devices (a time library's own files) are not
        # files that stay.
        paths = _QUOTED.findall(args)
        if paths and all(p.startswith("/dev/") for p in paths):
            return False
    if name == "openat":
        flags = args.split(",")[2] if args.count(",") >= 2 else ""
        return any(f in flags for f in ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"))
    if name in WRITES_THROUGH_DESCRIPTOR:
        match = _FD_PATH.match(args)
        if not match:
            return False
        path = match.group("path")
        # The terminal, pipes, sockets and the like are not files that stay.
        return path.startswith("/") and not path.startswith(("/dev/", "/proc/"))
    return True


def _environment(env):
    """strace's options that give the traced program (and only it) variables.
    LeakSanitizer cannot work under ptrace: it is switched off there."""
    env = dict(env or {})
    env.setdefault("ASAN_OPTIONS", (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":"))
    options = []
    for name, value in env.items():
        options += ["-E", "%s=%s" % (name, value)]
    return options


def tracing_prefix(log_path, env=None):
    """The command prefix that runs a program under strace, logging the calls
    that file_changing_calls() looks at into log_path.  `env`: variables for
    the program alone (a time-speeding library, say).  Child processes are
    not followed, as killing_prefix() does not follow them either."""
    return ["strace", "-qq", "-y", "-o", log_path, "-e", "trace=" + ",".join(WATCHED)] + _environment(env) + ["--"]


def killing_prefix(point, env=None):
    """The command prefix that runs a program and kills it on entering `point`."""
    return ["strace", "-qq", "-o", "/dev/null", "-e", "trace=" + point.name,
            "-e", "inject=%s:signal=KILL:when=%d" % (point.name, point.nth)] + _environment(env) + ["--"]


def points_in_log(log_path, after=None):
    """The file-changing calls in a log written under tracing_prefix().  With
    `after` (a text), only those from the first line holding it on; the
    counting covers every call all the same."""
    with open(log_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    counts = {}
    points = []
    started = after is None
    for line in lines:
        match = _LINE.match(line)
        if not match:
            continue
        name = match.group("name")
        counts[name] = counts.get(name, 0) + 1
        if not started and after in line:
            started = True
        if started and _changes_a_file(name, match.group("args")):
            points.append(Point(name, counts[name], line))
    return points


def file_changing_calls(argv, cwd=None, env=None, stdin=None, after=None, timeout=120):
    """Runs argv once under strace and returns its file-changing calls."""
    with tempfile.NamedTemporaryFile(prefix="strace-", suffix=".log", delete=False) as log:
        log_path = log.name
    try:
        subprocess.run(tracing_prefix(log_path) + argv, cwd=cwd, env=env, input=stdin,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
        return points_in_log(log_path, after)
    finally:
        os.unlink(log_path)


def run_killed_at(argv, point, cwd=None, env=None, stdin=None, timeout=120):
    """Runs argv and kills it on entering the call `point`; returns the exit
    status as a shell gives it (137 when it was killed)."""
    done = subprocess.run(killing_prefix(point) + argv, cwd=cwd, env=env, input=stdin,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
    return 128 + 9 if done.returncode in (-9, 137) else done.returncode
