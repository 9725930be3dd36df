#!/usr/bin/env python3
"""The Windows ZIP under Wine: one top folder holding the programs, the shipped genre list and
icons beside them and the licences, with names a Windows unpacker reads as UTF-8; unpacked into
a folder of the user's with a Cyrillic name, the player started there shows its window and the
command-line programs run, under locales whose ANSI code pages are 1251, 1252 and 932 (or the
one its Wine setup names)."""
import filecmp
import os
import zipfile

import windows_packages as wp
from harness import check, run_test

UTF8_NAMES = 0x800  # the ZIP entry flag that says a name is UTF-8


def body(session, args):
    archive = wp.make_package(session, "ZIP")
    top = os.path.basename(archive)[:-len(".zip")]
    with zipfile.ZipFile(archive) as z:
        entries = z.infolist()
        names = sorted(entry.filename for entry in entries)
        expected = sorted(f"{top}/{name}" for name in wp.PROGRAMS + wp.SHIPPED + wp.LICENCES)
        check(names == expected, f"the ZIP holds {names}, expected {expected}")
        for entry in entries:
            if not entry.filename.isascii():
                check(entry.flag_bits & UTF8_NAMES, f"{entry.filename} is not marked as UTF-8")
        locales = wp.test_locales()
        session.start_display(wine=True)
        with wp.wine_session(session) as base_env:
            # A folder of the user's in the prefix: the player must run from wherever it lands.
            unpacked = os.path.join(base_env["WINEPREFIX"], "drive_c", "users", "Public", "Музыка")
            z.extractall(unpacked)
            folder = os.path.join(unpacked, top)
            for name in wp.SHIPPED:
                check(filecmp.cmp(os.path.join(folder, name), os.path.join(args.data, name),
                                  shallow=False), f"the ZIP's {name} differs from data/{name}")
            for locale in locales:
                env = dict(base_env, LANG=locale, LC_ALL=locale)
                tag = locale.split(".")[0]
                wp.check_player_starts(session, env, os.path.join(folder, "efirator.exe"), folder,
                                       f"unpacked, {tag}")
                wp.check_commands_run(session, env, folder, f"unpacked-{tag}")
                print(f"{tag}: the player starts from the unpacked folder")
    print(f"{os.path.basename(archive)}: {len(names)} files")


if __name__ == "__main__":
    run_test("package-windows-zip", body)
