#!/usr/bin/env python3
"""The Windows installer under Wine, in a prefix of the test's own, run under locales whose ANSI
code pages are 1251, 1252 and 932 (or the one its Wine setup names): /S installs silently into the
user's own programs folder, with the programs, the shipped files and the licences there; the
system's list of programs names it "Эфиратор" with its version, publisher, icon and size, and so
does its Start-menu entry, which starts the player in that folder; the installed player starts; a
reinstall puts back the shipped files but keeps the user's edited genre list. The uninstaller, with
/S, takes what the player writes there (the scratch files, the part files a killed download leaves,
a genre list left aside) and then the folder, its Start-menu entry and every registry key of ours;
a file of the user's stays, and the folder with it. Installed with /D into a folder of the user's
choice, the uninstaller leaves nothing there either."""
import filecmp
import glob
import os
import re
import subprocess
import time

import windows_packages as wp
from harness import TestFailure, check, run_test, wait_until

OWN_LIST = b"Jazz\r\n\xcc\xee\xe9 \xf1\xf2\xe8\xeb\xfc\r\n"  # "Мой стиль" in Windows-1251
PRODUCT = "Эфиратор"
PUBLISHER = "Efirator developers"
INSTALL_FOLDER = "drive_c/users/*/AppData/Local/Programs/Efirator"
CHOSEN_FOLDER = "C:\\Efirator"         # as the user may give it with /D
ENTRY = PRODUCT + ".lnk"
REGISTRY_KEY = "Efirator"             # under ...\CurrentVersion\Uninstall
UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + REGISTRY_KEY
HIVES = ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER")
PART_FILE_SIZE = 5 * 1024 * 1024      # as large as one a killed download left
# What the player writes into its folder: the scratch files, the part files of killed downloads
# (<file>.<process>-<attempt>.part) and the genre list an install cut short left aside.
PLAYER_WRITES = ("Temp.txt", "Temp.pls", "Temp.txt.4711-0.part", "Temp.pls.815-99.part",
                 "стили.txt.keep")
USERS_OWN = ("Мои заметки.txt", "Temp.txt.bak", "Temp.txt.part")  # the user's, to be kept
REMOVAL_TIMEOUT = 30  # seconds for the uninstaller, which runs on from a copy of itself
SIZE_TOLERANCE = 0.05  # the installer's estimate against the installed files' size


def installed_folder(env):
    found = glob.glob(os.path.join(env["WINEPREFIX"], INSTALL_FOLDER))
    check(len(found) == 1, f"the installer made {found}, expected one {INSTALL_FOLDER}")
    return found[0]


def start_menu(env):
    """(entries, folders): our Start-menu entries and Start-menu folders anywhere on drive C:.
    The walk follows no links: Wine links the user's folders (Desktop, Documents ...) to the home
    folder, which may hold this checkout and other prefixes, whose links lead back again."""
    entries, folders = [], []
    for top, _, names in os.walk(os.path.join(env["WINEPREFIX"], "drive_c")):
        entries += [os.path.join(top, name) for name in names
                    if name == ENTRY or name == "Efirator.lnk"]
        if top.replace(os.sep, "/").endswith("/Start Menu/Programs/" + PRODUCT):
            folders.append(top)
    return entries, folders


def entries(env):
    return start_menu(env)[0]


def install(session, env, installer, label, folder=None):
    args = [installer, "/S"] + ([f"/D={folder}"] if folder else [])
    status = wp.run_windows(session, env, args, label)
    check(status == 0, f"the installer with /S exited {status} ({label}):\n{session.log(label)}")
    return wp.unix_path(env, folder) if folder else installed_folder(env)


def uninstall(session, env, folder, label):
    status = wp.run_windows(session, env, [os.path.join(folder, "Uninstall.exe"), "/S"], label)
    check(status == 0, f"the uninstaller with /S exited {status} ({label}):\n{session.log(label)}")


def check_contents(folder, data, label):
    names = set(os.listdir(folder))
    expected = set(wp.PROGRAMS + wp.SHIPPED + wp.LICENCES + ("Uninstall.exe",))
    check(names == expected,
          f"{folder} holds {sorted(names)}, expected {sorted(expected)} ({label})")
    for name in wp.SHIPPED[1:]:
        check(filecmp.cmp(os.path.join(folder, name), os.path.join(data, name), shallow=False),
              f"the installed {name} differs from data/{name} ({label})")


def check_entry(env, folder, label):
    """The one Start-menu entry, named like the player in a Start-menu folder of that name, starts
    the installed player in its own folder; (program, folder) as the entry names them."""
    found = entries(env)
    check(len(found) == 1 and os.path.basename(found[0]) == ENTRY,
          f"expected one Start-menu entry {ENTRY}, found {found} ({label})")
    parent = os.path.dirname(found[0])
    check(os.path.basename(parent) == PRODUCT and
          parent.replace(os.sep, "/").endswith("Start Menu/Programs/" + PRODUCT),
          f"the entry is in {parent}, not in a Start-menu folder {PRODUCT} ({label})")
    target, working = wp.shortcut(found[0])
    check(target is not None and working is not None,
          f"the entry names no program ({target!r}) or no working folder ({working!r}) ({label})")
    check(os.path.samefile(wp.unix_path(env, working), folder),
          f"the entry starts the player in {working}, not in the installed folder {folder} "
          f"({label})")
    check(os.path.samefile(wp.unix_path(env, target), os.path.join(folder, "efirator.exe")),
          f"the entry starts {target}, not the installed efirator.exe ({label})")
    return target, wp.unix_path(env, working)


def export_registry(session, env, key, label):
    """{key path: {value name: value}} of the key and everything under it, as regedit exports
    them (strings and DWORDs; other kinds as their text); {} when the key is not there."""
    out = os.path.join(env["WINEPREFIX"], "drive_c", "registry-export.reg")
    if os.path.exists(out):
        os.remove(out)
    status = wp.run_windows(session, env, ["regedit", "/E", "C:\\registry-export.reg", key],
                            label)
    if status != 0 or not os.path.exists(out):
        return {}
    with open(out, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-16") if raw[:2] == b"\xff\xfe" else raw.decode("utf-8")
    keys, values = {}, None
    for line in text.replace("\\\r\n", "").splitlines():
        if line.startswith("[") and line.endswith("]"):
            values = keys.setdefault(line[1:-1], {})
        elif values is not None and line.startswith('"'):
            found = re.fullmatch(r'"((?:[^"\\]|\\.)*)"=(.*)', line)
            if not found:
                continue
            name, value = found.group(1), found.group(2)
            if value.startswith('"') and value.endswith('"'):
                value = re.sub(r"\\(.)", r"\1", value[1:-1])
            elif value.startswith("dword:"):
                value = int(value[len("dword:"):], 16)
            values[re.sub(r"\\(.)", r"\1", name)] = value
    return keys


def uninstall_entry(session, env, label):
    """The values of our key in the system's list of programs, from whichever hive has it."""
    found = [export_registry(session, env, f"{hive}\\{UNINSTALL}", f"{label}-{hive}")
             for hive in HIVES]
    found = [keys for keys in found if keys]
    check(len(found) == 1, f"expected our key {UNINSTALL} in one hive, found it in {len(found)} "
                           f"({label})")
    return found[0][next(path for path in found[0] if path.endswith(UNINSTALL))]


def check_program_list(session, env, folder, version, label):
    values = uninstall_entry(session, env, label)
    for name, expected in (("DisplayName", PRODUCT), ("DisplayVersion", version),
                           ("Publisher", PUBLISHER)):
        check(values.get(name) == expected,
              f"the list of programs has {name} {values.get(name)!r}, expected {expected!r} "
              f"({label})")
    icon = values.get("DisplayIcon", "")
    check(icon and os.path.exists(wp.unix_path(env, icon)) and
          os.path.samefile(wp.unix_path(env, icon), os.path.join(folder, "efirator.exe")),
          f"the list of programs shows the icon of {icon!r}, not of the installed efirator.exe "
          f"({label})")
    uninstaller = values.get("UninstallString", "").strip('"')
    check(uninstaller and os.path.samefile(wp.unix_path(env, uninstaller),
                                           os.path.join(folder, "Uninstall.exe")),
          f"the list of programs removes it with {uninstaller!r} ({label})")
    size = sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder)) / 1024
    estimate = values.get("EstimatedSize")
    check(isinstance(estimate, int) and abs(estimate - size) <= SIZE_TOLERANCE * size,
          f"the list of programs estimates {estimate!r} KiB, the folder holds {size:.0f} KiB "
          f"({label})")
    return estimate


def ours_in_registry(session, env, label):
    """Every registry key under Software whose path names the player or its publisher."""
    names = re.compile("efirator|" + PRODUCT, re.IGNORECASE)
    found = []
    for hive in HIVES:
        keys = export_registry(session, env, f"{hive}\\Software", f"{label}-{hive}")
        check(keys, f"regedit exported nothing of {hive}\\Software ({label})")
        found += [path for path in keys if names.search(path)]
    return found


def write_leftovers(folder, names):
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"\0" * (PART_FILE_SIZE if name.endswith(".part") else 16))


def check_all_gone(session, env, folder, kept, label):
    """After the uninstaller: the folder holds only the user's own files (or is gone with none),
    and no Start-menu entry, Start-menu folder or registry key of ours is left. The uninstaller
    runs on from a copy of itself and takes the Start-menu folder last, after its entries."""
    start = time.monotonic()

    def left():
        try:
            return sorted(os.listdir(folder))
        except FileNotFoundError:
            return None
    try:
        wait_until(f"the uninstaller to leave {sorted(kept) or 'nothing'} in {folder}",
                   lambda: left() == (sorted(kept) if kept else None) and start_menu(env) == ([], []),
                   REMOVAL_TIMEOUT)
    except TestFailure:
        entries_left, folders_left = start_menu(env)
        check(False, f"the uninstaller left {left()} in {folder}, the entries {entries_left} and "
                     f"the Start-menu folders {folders_left} ({label})")
    seconds = time.monotonic() - start
    keys = ours_in_registry(session, env, label)
    check(not keys, f"the uninstaller left the registry keys {keys} ({label})")
    return seconds


def body(session, args):
    installer = wp.make_package(session, "NSIS")
    version = wp.project_version()
    locales = wp.test_locales()
    session.start_display(wine=True)
    with wp.wine_session(session) as base_env:
        check(not ours_in_registry(session, base_env, "before"),
              "the fresh prefix already holds registry keys of ours")
        for locale in locales:
            env = dict(base_env, LANG=locale, LC_ALL=locale)
            tag = locale.split(".")[0]
            folder = install(session, env, installer, f"{tag}-install")
            check_contents(folder, args.data, f"first install, {tag}")
            with open(os.path.join(folder, "стили.txt"), "rb") as f, \
                    open(os.path.join(args.data, "стили.txt"), "rb") as shipped:
                check(f.read() == shipped.read(), "the installed стили.txt is not the shipped one")
            estimate = check_program_list(session, env, folder, version, f"first install, {tag}")
            program, working = check_entry(env, folder, f"first install, {tag}")
            if wp.LOCALES[locale] == 1251:
                # The window's own texts in other code pages are the window layer's tests'.
                wp.check_player_starts(session, env, program, working, "installed")
            wp.check_commands_run(session, env, folder, f"installed-{tag}")
            print(f"{tag}: installed into {os.path.relpath(folder, env['WINEPREFIX'])}; listed "
                  f"as {PRODUCT} {version}, {estimate} KiB; the entry {ENTRY} starts it there")

            with open(os.path.join(folder, "стили.txt"), "wb") as f:
                f.write(OWN_LIST)
            os.remove(os.path.join(folder, "star.ico"))
            folder = install(session, env, installer, f"{tag}-reinstall")
            check_contents(folder, args.data, f"reinstall, {tag}")
            with open(os.path.join(folder, "стили.txt"), "rb") as f:
                kept = f.read()
            check(kept == OWN_LIST, f"the reinstall overwrote the user's стили.txt: {kept!r}")
            check_entry(env, folder, f"reinstall, {tag}")
            print(f"{tag}: the reinstall kept the edited стили.txt and put back star.ico")

            write_leftovers(folder, PLAYER_WRITES + USERS_OWN)
            uninstall(session, env, folder, f"{tag}-uninstall")
            seconds = check_all_gone(session, env, folder, USERS_OWN, f"uninstall, {tag}")
            print(f"{tag}: uninstalled in {seconds:.1f} s, leaving only the user's "
                  f"{', '.join(USERS_OWN)}")
            for name in USERS_OWN:
                os.remove(os.path.join(folder, name))
            os.rmdir(folder)

            folder = install(session, env, installer, f"{tag}-install-chosen", CHOSEN_FOLDER)
            check_contents(folder, args.data, f"install into {CHOSEN_FOLDER}, {tag}")
            check_program_list(session, env, folder, version,
                               f"install into {CHOSEN_FOLDER}, {tag}")
            check_entry(env, folder, f"install into {CHOSEN_FOLDER}, {tag}")
            write_leftovers(folder, PLAYER_WRITES)
            uninstall(session, env, folder, f"{tag}-uninstall-chosen")
            seconds = check_all_gone(session, env, folder, (),
                                     f"uninstall from {CHOSEN_FOLDER}, {tag}")
            print(f"{tag}: installed into and uninstalled from {CHOSEN_FOLDER} in {seconds:.1f} s, "
                  "leaving nothing")


if __name__ == "__main__":
    run_test("package-windows-installer", body)
