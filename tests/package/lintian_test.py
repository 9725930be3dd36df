#!/usr/bin/env python3
"""lintian on the Debian package that the package test has just made: the package passes with no
error and with no hardening tag of any level. Other warnings and the rest are printed, not
counted."""
import glob
import os
import re
import subprocess

import launch_checks  # noqa: F401 (puts the end-to-end harness on the path)
from harness import check, run_test  # noqa: E402

PACKAGE_FOLDER = "tests/package/deb"  # where the package test leaves the .deb
LINTIAN_TIMEOUT = 240                 # seconds for lintian to look at the package


def body(session, args):
    debs = glob.glob(os.path.join(os.environ["EFIRATOR_BUILD_DIR"], PACKAGE_FOLDER, "*.deb"))
    check(len(debs) == 1, f"expected the one package of package_deb, found {debs}")
    try:
        done = subprocess.run(["lintian", "--fail-on", "error", "--display-info",
                               "--tag-display-limit", "0", debs[0]],
                              capture_output=True, text=True, timeout=LINTIAN_TIMEOUT)
    except subprocess.TimeoutExpired:
        check(False, f"lintian did not finish within {LINTIAN_TIMEOUT} s")
    print(done.stdout, end="")
    errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
    check(done.returncode == 0 and not errors,
          f"lintian exits {done.returncode} with {len(errors)} errors:\n" + "\n".join(errors)
          + done.stderr)
    hardening = [line for line in done.stdout.splitlines() if re.search(r":\s+hardening-", line)]
    check(not hardening, "lintian finds the programs not hardened:\n" + "\n".join(hardening))


if __name__ == "__main__":
    run_test("package-lintian", body)
