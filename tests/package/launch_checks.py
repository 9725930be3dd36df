"""Starting an installed player the way a desktop menu does, and what a start must leave: the
window showing the genres of the user's own folder, the player running in that folder, and the
folder seeded once with the shipped files."""
import filecmp
import os
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))

from harness import SHIPPED_FILES, check  # noqa: E402
from player_views import close_and_expect_exit, wait_for_genre_rows  # noqa: E402

ENTRY = "share/applications/efirator.desktop"
ICON_SIZES = (16, 32, 48, 256)  # each one an image of data/efirator-app.ico, in that order
ICONS = [f"share/icons/hicolor/{size}x{size}/apps/efirator.png" for size in ICON_SIZES]
MAN_PAGES = ["share/man/man1/efirator.1.gz", "share/man/man1/efirator-launch.1.gz",
             "share/man/man1/efirator-download.1.gz", "share/man/man1/efirator-play.1.gz"]
METAINFO = "share/metainfo/org.efirator.efirator.metainfo.xml"
SHARE = "share/efirator"
CLOSE_LIMIT = 2.0         # seconds from the close box to the player's exit
COMMAND_TIMEOUT = 600     # seconds for a build, install or package command


def desktop_entry(path):
    """The keys of the entry's [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def check_entry(path, launcher):
    """The entry passes desktop-file-validate and starts the launcher by its absolute path."""
    done = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    check(done.returncode == 0 and not done.stdout.strip(),
          f"desktop-file-validate finds fault with {path}: {done.stdout}{done.stderr}")
    keys = desktop_entry(path)
    check(keys.get("Exec") == launcher, f"Exec= is {keys.get('Exec')!r}, expected {launcher!r}")
    check(keys.get("Icon") == "efirator", f"Icon= is {keys.get('Icon')!r}, expected 'efirator'")


def menu_command(entry_path):
    """The command a menu runs for the entry: its Exec= line split as the desktop entry rules
    say. Ours has no field codes, so none are expanded."""
    line = desktop_entry(entry_path)["Exec"]
    check("%" not in line, f"Exec= holds a field code: {line!r}")
    return shlex.split(line)


def run_command(session, args, log_name, timeout=COMMAND_TIMEOUT, **options):
    """Runs a command to its end with its output in a log; fails with the log's tail."""
    log_path = session.path(log_name + ".log")
    with open(log_path, "wb") as log:
        try:
            done = subprocess.run(args, stdout=log, stderr=subprocess.STDOUT,
                                  stdin=subprocess.DEVNULL, timeout=timeout, **options)
            failed = f"failed ({done.returncode})" if done.returncode else None
        except subprocess.TimeoutExpired:
            failed = f"did not finish within {timeout} s"
    if failed:
        tail = session.log(log_name)[-3000:]
        check(False, f"{' '.join(map(str, args))} {failed}:\n{tail}")


def genre_count(path):
    with open(path, "rb") as f:
        return len(f.read().splitlines())


def start_and_close(session, args, env, folder, genres, label):
    """Starts the menu's command, expects its window with that many genre rows and the player at
    work in folder, then closes it and expects exit status 0."""
    # A menu may start it from anywhere; the launcher must not depend on where.
    player = session.spawn(args, "player", env=env, cwd="/")
    window = session.find_window(player)
    wait_for_genre_rows(session, window, genres, f"{label}.png")
    working = os.readlink(f"/proc/{player.pid}/cwd")
    check(working == folder, f"the player runs in {working}, expected {folder} ({label})")
    close_and_expect_exit(session, window, player, CLOSE_LIMIT, label)


def check_seeded(folder, shipped):
    """The folder holds exactly the shipped genre list and icons, byte for byte."""
    check(os.path.isdir(folder), f"the launcher made no folder {folder}")
    names = sorted(os.listdir(folder))
    check(names == sorted(SHIPPED_FILES), f"{folder} holds {names}, expected {sorted(SHIPPED_FILES)}")
    for name in SHIPPED_FILES:
        check(filecmp.cmp(os.path.join(folder, name), os.path.join(shipped, name), shallow=False),
              f"{name} in {folder} differs from the shipped one")
