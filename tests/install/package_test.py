"""The Debian package, built by CPack from this build (no second build), then
unpacked with dpkg-deb into a scratch root and run from there: its control
fields, its files, --version of every program and a local session of the
installed demonstration store that reaches the main menu."""

import glob
import os
import shutil
import subprocess
import tempfile
import time

from install_fixture import PROGRAMS, QM_BUILD, check_installed_tree, project_version
from qmart_harness import Session, check, run_tests


class Scratch:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="qm-package-")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)


def build_package(out_dir):
    started = time.monotonic()
    result = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(QM_BUILD, "CPackConfig.cmake"),
                             "-B", out_dir], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
    print(f"cpack took {time.monotonic() - started:.1f} s")
    check(result.returncode == 0, f"cpack failed: {result.stdout[-1000:]!r}")
    debs = glob.glob(os.path.join(out_dir, "*.deb"))
    check(len(debs) == 1, f"one package: {debs}")
    return debs[0]


def field(deb, name):
    return subprocess.run(["dpkg-deb", "--field", deb, name], stdout=subprocess.PIPE, check=True,
                          text=True).stdout.strip()


def test_package_unpacked_and_run():
    version = project_version()
    with Scratch() as work:
        deb = build_package(os.path.join(work.dir, "out"))
        check(field(deb, "Package") == "quillmart" and field(deb, "Version") == version,
              f"package quillmart {version}: {field(deb, 'Package')} {field(deb, 'Version')}")
        depends = [d.split()[0] for d in field(deb, "Depends").split(", ")]
        # From the libraries the programs link: the C and C++ runtimes, and
        # libzip for wiredrop's archives.
        for library in ("libc6", "libstdc++6", "libzip4"):
            check(library in depends, f"Depends names {library}: {depends}")
        check(field(deb, "Recommends") == "lrzsz", f"Recommends lrzsz: {field(deb, 'Recommends')!r}")

        root = os.path.join(work.dir, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        check_installed_tree(os.path.join(root, "usr"), version)
        for program in PROGRAMS:
            result = subprocess.run([os.path.join(root, "usr/bin", program), "--version"], stdout=subprocess.PIPE,
                                    timeout=20)
            check(result.returncode == 0 and result.stdout.decode() == f"{program} (Quillmart) {version}\n",
                  f"the packaged {program} runs: {result.returncode} {result.stdout!r}")

        # A sysop's first try: copy the demonstration store and open it.
        store = Scratch()
        with store:
            shutil.copytree(os.path.join(root, "usr/share/quillmart/demo-store"), store.dir, dirs_exist_ok=True)
            with Session(store, ["DOOR.SYS"], line="local", program=os.path.join(root, "usr/bin/qmart")) as s:
                s.pass_title()
                check(s.screen.find("Q U I L L M A R T") is not None, "the demonstration store's main menu")
                s.send("8\r")
                check(s.wait_exit() == 0, "the session ends with 0")


if __name__ == "__main__":
    run_tests(test_package_unpacked_and_run)
