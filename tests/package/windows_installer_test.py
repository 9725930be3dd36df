#!/usr/bin/env python3
"""The Windows installer under Wine, in a prefix of the test's own: /S installs silently into the
user's own programs folder, with the programs, the shipped files and the licences there and a
Start-menu entry that starts the player in that folder; the installed player starts; a reinstall
puts back the shipped files but keeps the user's edited genre list; the uninstaller, with /S,
removes the folder and the entry silently."""
import filecmp
import glob
import os
import time

import windows_packages as wp
from harness import check, run_test, wait_until

OWN_LIST = b"Jazz\r\n\xcc\xee\xe9 \xf1\xf2\xe8\xeb\xfc\r\n"  # "Мой стиль" in Windows-1251
INSTALL_FOLDER = "drive_c/users/*/AppData/Local/Programs/Efirator"
ENTRY = "Efirator.lnk"
REMOVAL_TIMEOUT = 30  # seconds for the uninstaller, which runs on from a copy of itself


def installed_folder(env):
    found = glob.glob(os.path.join(env["WINEPREFIX"], INSTALL_FOLDER))
    check(len(found) == 1, f"the installer made {found}, expected one {INSTALL_FOLDER}")
    return found[0]


def entries(env):
    return [os.path.join(top, name) for top, _, names in os.walk(os.path.join(env["WINEPREFIX"],
                                                                              "drive_c"))
            for name in names if name == ENTRY]


def install(session, env, installer, label):
    status = wp.run_windows(session, env, [installer, "/S"], label)
    check(status == 0, f"the installer with /S exited {status} ({label}):\n{session.log(label)}")
    return installed_folder(env)


def check_contents(folder, data, label):
    names = set(os.listdir(folder))
    expected = set(wp.PROGRAMS + wp.SHIPPED + wp.LICENCES + ("Uninstall.exe",))
    check(names == expected, f"{folder} holds {sorted(names)}, expected {sorted(expected)} ({label})")
    for name in wp.SHIPPED[1:]:
        check(filecmp.cmp(os.path.join(folder, name), os.path.join(data, name), shallow=False),
              f"the installed {name} differs from data/{name} ({label})")


def check_entry(env, folder):
    """The one Start-menu entry starts the installed player in its own folder; (program, folder)
    as the entry names them, in the prefix."""
    found = entries(env)
    check(len(found) == 1, f"expected one Start-menu entry {ENTRY}, found {found}")
    target, working = wp.shortcut(found[0])
    check(target is not None and working is not None,
          f"the entry names no program ({target!r}) or no working folder ({working!r})")
    check(os.path.samefile(wp.unix_path(env, working), folder),
          f"the entry starts the player in {working}, not in the installed folder {folder}")
    check(os.path.samefile(wp.unix_path(env, target), os.path.join(folder, "efirator.exe")),
          f"the entry starts {target}, not the installed efirator.exe")
    return target, wp.unix_path(env, working)


def body(session, args):
    installer = wp.make_package(session, "NSIS")
    session.start_display()
    with wp.wine_session(session) as env:
        folder = install(session, env, installer, "install")
        check_contents(folder, args.data, "first install")
        with open(os.path.join(folder, "стили.txt"), "rb") as f, \
                open(os.path.join(args.data, "стили.txt"), "rb") as shipped:
            check(f.read() == shipped.read(), "the installed стили.txt is not the shipped one")
        program, working = check_entry(env, folder)
        wp.check_player_starts(session, env, program, working, "installed")
        wp.check_commands_run(session, env, folder, "installed")
        print(f"installed into {os.path.relpath(folder, env['WINEPREFIX'])}; the player starts")

        with open(os.path.join(folder, "стили.txt"), "wb") as f:
            f.write(OWN_LIST)
        os.remove(os.path.join(folder, "star.ico"))
        folder = install(session, env, installer, "reinstall")
        check_contents(folder, args.data, "reinstall")
        with open(os.path.join(folder, "стили.txt"), "rb") as f:
            kept = f.read()
        check(kept == OWN_LIST, f"the reinstall overwrote the user's стили.txt: {kept!r}")
        check_entry(env, folder)
        print("the reinstall kept the edited стили.txt and put back star.ico")

        with open(os.path.join(folder, "Temp.txt"), "wb") as f:
            f.write(b"scratch")  # the player's scratch files go with the rest
        status = wp.run_windows(session, env, [os.path.join(folder, "Uninstall.exe"), "/S"],
                                "uninstall")
        check(status == 0, f"the uninstaller with /S exited {status}:\n{session.log('uninstall')}")
        start = time.monotonic()
        wait_until("the installed folder and the Start-menu entry to go",
                   lambda: not os.path.exists(folder) and not entries(env), REMOVAL_TIMEOUT)
        print(f"uninstalled in {time.monotonic() - start:.1f} s")


if __name__ == "__main__":
    run_test("package-windows-installer", body)
