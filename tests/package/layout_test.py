#!/usr/bin/env python3
"""cmake --install into a scratch prefix: the player, the launcher, the diagnostic commands and
the shipped files where a desktop looks for them, a valid menu entry that names this prefix, the
program's icon as a PNG at each of its sizes, a manual page for each command, and the launcher, started from the entry under Xvfb, running the player in the user's own folder,
seeded on the first start only."""
import filecmp
import os
import subprocess

from launch_checks import (ENTRY, ICON_SIZES, ICONS, MAN_PAGES, SHARE, check_entry, check_seeded, genre_count,
                           menu_command, run_command, start_and_close)
from harness import SHIPPED_FILES, check, run_test

EXECUTABLES = ("bin/efirator", "bin/efirator-launch", "bin/efirator-download",
               "bin/efirator-play")
OWN_LIST = b"Jazz\r\nRock\nTalk"

# (case, XDG_DATA_HOME given to the launcher or None, the folder expected relative to the
# case's own folder, the user's genre list found there before the start or None). {case} in
# XDG_DATA_HOME stands for the case's own folder.
CASES = [
    ("first start", None, "home/.local/share/efirator", None),
    ("XDG_DATA_HOME", "{case}/data-home", "data-home/efirator", None),
    ("relative XDG_DATA_HOME", "data-home", "home/.local/share/efirator", None),
    ("empty XDG_DATA_HOME", "", "home/.local/share/efirator", None),
    ("the user's own list", None, "home/.local/share/efirator", OWN_LIST),
]


def check_layout(prefix, data):
    for path in EXECUTABLES:
        check(os.access(os.path.join(prefix, path), os.X_OK), f"{path} is not an executable")
    for name in SHIPPED_FILES + ("efirator.ico",):
        installed = os.path.join(prefix, SHARE, name)
        check(os.path.isfile(installed) and filecmp.cmp(installed, os.path.join(data, name),
                                                        shallow=False),
              f"{SHARE}/{name} is missing or differs from data/{name}")
    check_entry(os.path.join(prefix, ENTRY), os.path.join(prefix, "bin/efirator-launch"))
    for index, (size, path) in enumerate(zip(ICON_SIZES, ICONS)):
        icon = os.path.join(prefix, path)
        check(os.path.isfile(icon), f"{path} is missing")
        differing = subprocess.run(["compare", "-metric", "AE",
                                    f"{os.path.join(data, 'efirator-app.ico')}[{index}]", icon,
                                    "null:"], capture_output=True, text=True)
        check(differing.returncode == 0 and differing.stderr.strip() == "0",
              f"{path} is not the program icon's {size} px picture: "
              f"{differing.stderr.strip()} pixels differ")
    # The menu's 16 px icon is the window's own.
    same = subprocess.run(["compare", "-metric", "AE", os.path.join(data, "efirator.ico"),
                           os.path.join(prefix, ICONS[0]), "null:"], capture_output=True, text=True)
    check(same.returncode == 0 and same.stderr.strip() == "0",
          f"{ICONS[0]} is not the window icon's picture: {same.stderr.strip()} pixels differ")
    for path in MAN_PAGES:
        page = os.path.join(prefix, path)
        check(os.path.isfile(page), f"{path} is missing")
        shown = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                               env=dict(os.environ, MANWIDTH="80", MAN_KEEP_STDERR="1",
                                        LC_ALL="C.UTF-8"))
        check(shown.returncode == 0 and not shown.stderr.strip() and "SYNOPSIS" in shown.stdout,
              f"man finds fault with {path}: {shown.stderr.strip()}")


def run_case(session, prefix, case, data_home, expected, own_list):
    label = case.replace(" ", "-").replace("'", "")
    folder = session.path(label)
    env = dict(session.player_env, HOME=os.path.join(folder, "home"))
    if data_home is not None:
        env["XDG_DATA_HOME"] = data_home.format(case=folder)
    target = os.path.join(folder, expected)
    if own_list is not None:
        os.makedirs(target)
        with open(os.path.join(target, "стили.txt"), "wb") as f:
            f.write(own_list)
    genres = genre_count(os.path.join(prefix, SHARE, "стили.txt")) if own_list is None \
        else len(own_list.splitlines())
    start_and_close(session, menu_command(os.path.join(prefix, ENTRY)), env, target, genres,
                    label)
    if own_list is None:
        check_seeded(target, os.path.join(prefix, SHARE))
    else:
        with open(os.path.join(target, "стили.txt"), "rb") as f:
            check(f.read() == own_list, f"the launcher changed the user's genre list ({case})")
        names = os.listdir(target)
        check(names == ["стили.txt"], f"the launcher seeded a folder that was there: {names}")
    print(f"{case}: {genres} genres, run in {expected}")


def body(session, args):
    prefix = session.path("prefix")
    run_command(session, ["cmake", "--install", os.environ["EFIRATOR_BUILD_DIR"],
                          "--prefix", prefix], "install")
    check_layout(prefix, args.data)
    session.start_display()
    session.prepare_player_env()
    for case in CASES:
        run_case(session, prefix, *case)


if __name__ == "__main__":
    run_test("package-layout", body)
