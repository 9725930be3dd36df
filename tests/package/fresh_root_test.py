#!/usr/bin/env python3
"""The Debian package on a clean Debian 12: apt installs it, with only the packages it depends
on, into a fresh minimal root made by debootstrap from the mirror apt uses here; the player,
started as a user from the installed menu entry under Xvfb with no network, shows its window
with the shipped genres from that user's newly seeded folder.

The minimal root is made once and kept in the build tree with the packages apt fetched for it,
so later runs need no network; each run installs into a scratch overlay over it. Where no root
can be made (not root, or no mirror reachable) the package is unpacked with dpkg-deb into a
scratch prefix and its launcher runs on this machine's own libraries instead; the test says
which it did."""
import fcntl
import glob
import os
import re
import shutil
import subprocess
import sys
import urllib.request

from launch_checks import (ENTRY, SHARE, check_entry, check_seeded, genre_count, menu_command,
                           run_command, start_and_close)
from harness import TestFailure, check, run_test, stop_process

SUITE = "bookworm"
DEFAULT_MIRROR = "http://deb.debian.org/debian"
KEPT = "tests/package"                # in the build tree: the minimal root and apt's packages
MINIMAL_ROOT = "debian-12-minbase"
ARCHIVES = "apt-archives"
PACKAGE_FOLDER = "tests/package/deb"  # where the package test leaves the .deb
USER_ID = 4242                        # the user who starts the player in the fresh root
USER_HOME = "/home/listener"
MIRROR_TIMEOUT = 10                   # seconds for the mirror to answer at all
IN_OWN_MOUNTS = "EFIRATOR_FRESH_ROOT_MOUNTS"


def apt_mirror():
    """The first Debian mirror among apt's sources here that carries the bookworm suite."""
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path) as f:
            for stanza in re.split(r"\n\s*\n", f.read()):
                keys = dict(re.findall(r"^(\w[\w-]*):\s*(.*)$", stanza, re.M))
                if SUITE in keys.get("Suites", "").split() and keys.get("URIs"):
                    return keys["URIs"].split()[0].rstrip("/")
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        try:
            with open(path) as f:
                lines = f.read().splitlines()
        except OSError:
            continue
        for line in lines:
            found = re.match(r"\s*deb\s+(?:\[[^\]]*\]\s+)?(\S+)\s+" + SUITE + r"\s", line)
            if found:
                return found.group(1).rstrip("/")
    return DEFAULT_MIRROR


def mirror_answers(mirror):
    try:
        with urllib.request.urlopen(f"{mirror}/dists/{SUITE}/Release",
                                    timeout=MIRROR_TIMEOUT) as answer:
            return answer.status == 200
    except OSError:
        return False


def mounts_under(folder):
    """The mount points at or below folder in this mount namespace."""
    with open("/proc/self/mountinfo") as f:
        points = [line.split()[4].replace("\\040", " ") for line in f]
    return [point for point in points if point == folder or point.startswith(folder + "/")]


def unmount_all(folder):
    for point in sorted(mounts_under(folder), key=len, reverse=True):
        subprocess.run(["umount", "--lazy", point], check=False)
    check(not mounts_under(folder), f"still mounted under {folder}: {mounts_under(folder)}")


def minimal_root(session, kept):
    """The kept minimal Debian root with apt's package lists, made now if there is none; None
    when it cannot be made here."""
    root = os.path.join(kept, MINIMAL_ROOT)
    with open(root + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # two runs at once make it only once
        if os.path.isdir(root):
            return root
        mirror = apt_mirror()
        if not mirror_answers(mirror):
            print(f"the Debian mirror {mirror} does not answer: no fresh root")
            return None
        check(shutil.which("debootstrap"), "debootstrap is not installed (scripts/install-deps test)")
        making = root + ".new"
        unmount_all(making)
        shutil.rmtree(making, ignore_errors=True)
        print(f"making a minimal Debian 12 root from {mirror} (once)", flush=True)
        run_command(session, ["debootstrap", "--variant=minbase", SUITE, making, mirror],
                    "debootstrap")
        subprocess.run(["mount", "-t", "proc", "proc", os.path.join(making, "proc")], check=True)
        try:
            run_command(session, ["chroot", making, "apt-get", "update"], "apt-update")
        finally:
            unmount_all(making)
        os.rename(making, root)
        return root


def mount_fresh_root(session, kept, minimal):
    """A writable root over the minimal one, with /proc, the X sockets and apt's kept package
    folder mounted in; its path."""
    scratch = session.path("overlay")
    upper, work, root = (os.path.join(scratch, name) for name in ("upper", "work", "root"))
    for folder in (upper, work, root):
        os.makedirs(folder)
    archives = os.path.join(kept, ARCHIVES)
    os.makedirs(os.path.join(archives, "partial"), exist_ok=True)
    mounts = [
        ["-t", "overlay", "overlay", "-o", f"lowerdir={minimal},upperdir={upper},workdir={work}",
         root],
        ["-t", "proc", "proc", os.path.join(root, "proc")],
        ["--bind", "/tmp/.X11-unix", os.path.join(root, "tmp/.X11-unix")],
        ["--bind", archives, os.path.join(root, "var/cache/apt/archives")],
    ]
    for arguments in mounts:
        os.makedirs(arguments[-1], exist_ok=True)
        subprocess.run(["mount", *arguments], check=True)
    return root


def install_with_apt(session, root, deb):
    shutil.copy(deb, os.path.join(root, "tmp"))
    install = ["chroot", root, "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install",
               "--yes", "--no-install-recommends", "/tmp/" + os.path.basename(deb)]
    try:
        run_command(session, install, "apt-install")
    except TestFailure as failure:
        # The kept package lists may name versions the mirror has since dropped; fresh ones
        # go into this run's overlay only.
        print(f"apt failed, trying again with fresh package lists: {failure}", flush=True)
        run_command(session, ["chroot", root, "apt-get", "update"], "apt-update")
        run_command(session, install, "apt-install-again")
    status = subprocess.run(["chroot", root, "dpkg-query", "-W", "-f=${Status}", "efirator"],
                            capture_output=True, text=True).stdout
    check(status == "install ok installed", f"dpkg says the package is {status!r}")


def start_in_fresh_root(session, root):
    """The installed player started as the user, with no network, from the menu entry."""
    home = root + USER_HOME
    os.makedirs(home)
    os.chown(home, USER_ID, USER_ID)
    command = ["unshare", "--net", "chroot", f"--userspec={USER_ID}:{USER_ID}", root,
               "env", "-i", f"HOME={USER_HOME}", f"DISPLAY={session.display}", "LANG=C.UTF-8",
               "PATH=/usr/bin:/bin", *menu_command(root + "/usr/" + ENTRY)]
    folder = home + "/.local/share/efirator"
    start_and_close(session, command, None, folder,
                    genre_count(os.path.join(root, "usr", SHARE, "стили.txt")), "fresh-root")
    check_seeded(folder, os.path.join(root, "usr", SHARE))


def start_unpacked(session, deb):
    """The package unpacked into a scratch prefix and its launcher run, with no network, on this
    machine's libraries."""
    root = session.path("unpacked")
    subprocess.run(["dpkg-deb", "--extract", deb, root], check=True)
    home = session.path("home")
    os.makedirs(home)
    isolate = ["unshare", "--net"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
    command = isolate + ["env", "-i", f"HOME={home}", f"DISPLAY={session.display}",
                         "LANG=C.UTF-8", "PATH=/usr/bin:/bin"] \
        + [root + part if part.startswith("/usr/") else part
           for part in menu_command(root + "/usr/" + ENTRY)]
    folder = home + "/.local/share/efirator"
    start_and_close(session, command, None, folder,
                    genre_count(os.path.join(root, "usr", SHARE, "стили.txt")), "unpacked")
    check_seeded(folder, os.path.join(root, "usr", SHARE))


def body(session, args):
    build = os.environ["EFIRATOR_BUILD_DIR"]
    kept = os.path.join(build, KEPT)
    debs = glob.glob(os.path.join(build, PACKAGE_FOLDER, "*.deb"))
    check(len(debs) == 1, f"expected the one package of package_deb, found {debs}")
    session.start_display()
    minimal = minimal_root(session, kept) if os.geteuid() == 0 else None
    if minimal is None:
        start_unpacked(session, debs[0])
        print("installed with dpkg-deb --extract into a scratch prefix (no fresh root here)")
        return
    root = mount_fresh_root(session, kept, minimal)
    try:
        install_with_apt(session, root, debs[0])
        check_entry(root + "/usr/" + ENTRY, "/usr/bin/efirator-launch")
        start_in_fresh_root(session, root)
        print("installed with apt into a fresh Debian 12 root")
    finally:
        for process in session.processes:  # nothing may hold the root when it is unmounted
            stop_process(process)
        unmount_all(root)


if __name__ == "__main__":
    if os.geteuid() == 0 and not os.environ.get(IN_OWN_MOUNTS):
        # Every mount the test makes ends with it.
        os.environ[IN_OWN_MOUNTS] = "1"
        os.execvp("unshare", ["unshare", "--mount", "--propagation", "private",
                              sys.executable, *sys.argv])
    run_test("package-fresh-root", body)
