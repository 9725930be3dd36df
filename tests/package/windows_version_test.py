#!/usr/bin/env python3
"""The version resource of each Windows program as Windows reads it (GetFileVersionInfoW and
VerQueryValueW, through tests/package/version_info.exe under Wine, in a prefix of the test's own),
under locales whose ANSI code pages are 1251, 1252 and 932 (or the one its Wine setup names): the
product name "Эфиратор", the file's own names, a description that starts with the product name, the
project's version both as text and as numbers, the publisher and the copyright, all in the one
Russian UTF-16 block the translation names."""
import os
import re
import subprocess

import windows_packages as wp
from harness import check, run_test

PRODUCT = "Эфиратор"
PUBLISHER = "Efirator developers"
RUSSIAN_UTF16 = "041904b0"  # the block of language 0x0419 in code page 1200
DESCRIPTIONS = {
    "efirator.exe": PRODUCT,
    "efirator-download.exe": PRODUCT + ": fetches a URL exactly as the player does",
    "efirator-play.exe": PRODUCT + ": plays a stream through the player's sound engine",
}


def version_info(session, env, probe, program, locale):
    """The probe's name=value lines for the program, as a dict."""
    done = subprocess.run([wp.WINE, probe, program], env=dict(env, LANG=locale, LC_ALL=locale),
                          stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=wp.PROGRAM_TIMEOUT)
    check(done.returncode == 0, f"version_info {program} exited {done.returncode} under {locale}: "
                                f"{done.stderr.decode(errors='replace')}")
    return dict(line.split("=", 1) for line in done.stdout.decode("utf-8").splitlines())


def check_program(info, name, version, locale):
    expected = {
        "ansi-code-page": str(wp.LOCALES[locale]),
        "translation": RUSSIAN_UTF16,
        "fixed-file-version": version + ".0",
        "fixed-product-version": version + ".0",
        "CompanyName": PUBLISHER,
        "FileDescription": DESCRIPTIONS[name],
        "FileVersion": version,
        "InternalName": name[:-len(".exe")],
        "OriginalFilename": name,
        "ProductName": PRODUCT,
        "ProductVersion": version,
    }
    wrong = {key: (info.get(key), value) for key, value in expected.items()
             if info.get(key) != value}
    copyright_text = info.get("LegalCopyright", "")
    if not re.fullmatch(r"© \d{4} " + re.escape(PUBLISHER), copyright_text):
        wrong["LegalCopyright"] = (copyright_text, f"© <year> {PUBLISHER}")
    check(not wrong, f"{name} under {locale}: read (found, expected) {wrong}")


def body(session, args):
    programs = os.path.dirname(os.path.abspath(args.binary))
    probe = os.path.join(os.environ["EFIRATOR_BUILD_DIR"], "tests", "package", "version_info.exe")
    version = wp.project_version()
    locales = wp.test_locales()
    session.start_display(wine=True)
    with wp.wine_session(session) as env:
        for locale in locales:
            for name in DESCRIPTIONS:
                info = version_info(session, env, probe, os.path.join(programs, name), locale)
                check_program(info, name, version, locale)
            print(f"{locale}: the three programs name themselves {PRODUCT} {version}")


if __name__ == "__main__":
    run_test("package-windows-version", body)
