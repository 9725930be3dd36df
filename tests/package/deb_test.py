#!/usr/bin/env python3
"""cpack -G DEB in the build tree: one package, for this machine's architecture, that depends on
every library the player needs at run time (the linked ones that dpkg-shlibdeps finds and Qt's
window-system plugins, which are loaded at run time), and holds the stripped player, the
launcher, the diagnostic commands, the shipped files, the menu entry, the icons, the manual pages,
the copyright file, the changelog and the AppStream metainfo under /usr, the metainfo valid for
appstreamcli together with the menu entry and icons beside it. The package stays in
tests/package/deb/ of the build tree for the fresh-root and lintian tests."""
import os
import re
import shutil
import subprocess
import tempfile

from launch_checks import ENTRY, ICONS, MAN_PAGES, METAINFO, SHARE, check_entry, run_command
from harness import SHIPPED_FILES, check, run_test

PACKAGE_FOLDER = "tests/package/deb"
RUNTIME_PACKAGES = ("libqt6widgets6", "libqt6gui6", "libqt6core6", "qt6-qpa-plugins",
                    "libavformat59", "libavcodec59", "libswresample4", "libavutil57",
                    "libsdl2-2.0-0", "libstdc++6", "libc6")
CONTENTS = ["bin/efirator", "bin/efirator-launch", "bin/efirator-download", "bin/efirator-play",
            ENTRY, METAINFO, "share/doc/efirator/copyright", "share/doc/efirator/changelog.gz"] \
    + ICONS + MAN_PAGES + [f"{SHARE}/{name}" for name in SHIPPED_FILES + ("efirator.ico",)]
APPSTREAM_TIMEOUT = 60  # seconds for one appstreamcli run


def field(deb, name):
    return subprocess.run(["dpkg-deb", "--field", deb, name], capture_output=True, text=True,
                          check=True).stdout.strip()


def depended_packages(depends):
    """The package names in a Depends value; of alternatives, each one counts."""
    return {re.split(r"[\s(:]", choice.strip(), 1)[0]
            for clause in depends.split(",") for choice in clause.split("|")}


def make_package(session, build):
    folder = os.path.join(build, PACKAGE_FOLDER)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    run_command(session, ["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                          "-B", folder], "cpack", cwd=build)
    debs = [name for name in os.listdir(folder) if name.endswith(".deb")]
    check(len(debs) == 1, f"cpack made {debs}, expected one .deb")
    return os.path.join(folder, debs[0])


def body(session, args):
    deb = make_package(session, os.environ["EFIRATOR_BUILD_DIR"])
    architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                  text=True, check=True).stdout.strip()
    check(field(deb, "Package") == "efirator", f"the package is named {field(deb, 'Package')}")
    check(field(deb, "Architecture") == architecture,
          f"the package is for {field(deb, 'Architecture')}, this machine is {architecture}")
    missing = set(RUNTIME_PACKAGES) - depended_packages(field(deb, "Depends"))
    check(not missing, f"Depends: {field(deb, 'Depends')} lacks {sorted(missing)}")

    unpacked = tempfile.mkdtemp(dir=session.temp)
    subprocess.run(["dpkg-deb", "--extract", deb, unpacked], check=True)
    usr = os.path.join(unpacked, "usr")
    for path in CONTENTS:
        check(os.path.isfile(os.path.join(usr, path)), f"the package has no /usr/{path}")
    check_entry(os.path.join(usr, ENTRY), "/usr/bin/efirator-launch")
    sections = subprocess.run(["readelf", "--section-headers", os.path.join(usr, "bin/efirator")],
                              capture_output=True, text=True, check=True).stdout
    check(".symtab" not in sections and ".debug_info" not in sections,
          "the packaged player still has its symbol table or debug information")
    for command in (["validate", "--no-net", os.path.join(usr, METAINFO)],
                    ["validate-tree", "--no-net", unpacked]):
        done = subprocess.run(["appstreamcli", *command], capture_output=True, text=True,
                              timeout=APPSTREAM_TIMEOUT)
        check(done.returncode == 0,
              f"appstreamcli {command[0]} finds fault with the metainfo:\n{done.stdout}{done.stderr}")
    print(f"{os.path.basename(deb)}: Depends: {field(deb, 'Depends')}")


if __name__ == "__main__":
    run_test("package-deb", body)
