"""`cmake --install` of this build into a scratch root (DESTDIR, prefix /usr),
as a distribution or a sysop installing by hand does it: the programs, their
manual pages, the documentation, the demonstration store and the examples,
each where GNUInstallDirs puts it, and nothing else."""

import os
import shutil
import subprocess
import tempfile

from install_fixture import QM_BUILD, check_installed_tree, project_version
from qmart_harness import check, run_tests


def test_install_into_destdir():
    root = tempfile.mkdtemp(prefix="qm-destdir-")
    try:
        env = dict(os.environ, DESTDIR=root)
        result = subprocess.run(["cmake", "--install", QM_BUILD, "--prefix", "/usr"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        check(result.returncode == 0, f"cmake --install failed: {result.stdout[-600:]!r}")
        check(sorted(os.listdir(root)) == ["usr"], f"everything lands under the prefix: {os.listdir(root)}")
        check_installed_tree(os.path.join(root, "usr"), project_version())
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    run_tests(test_install_into_destdir)
