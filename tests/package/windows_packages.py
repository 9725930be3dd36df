"""The Windows packages as a user meets them, under Wine: made with CPack from the Windows build
tree, opened in a Wine prefix of the test's own, and the programs in them started there."""
import contextlib
import glob
import os
import struct
import subprocess

import launch_checks
from harness import SOURCE_ROOT, check

WINE = "/usr/lib/wine/wine64"
WINE_SESSION = os.path.join(SOURCE_ROOT, "tests", "support", "wine-session")
# The fonts Wine sees in the tests, whatever the machine has, and no menu builder writing into
# the home folder (as under-wine gives them).
WINE_FONTS = os.path.join(SOURCE_ROOT, "tests", "support", "wine-fonts.conf")
WINE_DLL_OVERRIDES = "winemenubuilder.exe=d"
SHIPPED = ("стили.txt", "star.ico", "star_loud.ico")
PROGRAMS = ("efirator.exe", "efirator-download.exe", "efirator-play.exe")
# The licences, and our changes to the static FFmpeg, which its licence asks to go with it.
LICENCES = ("COPYING.txt", "LICENSES.txt", "FFmpeg-COPYING.LGPLv2.1.txt", "SDL2-LICENSE.txt",
            "mingw-w64-copyright.txt", "gcc-runtime-copyright.txt") + tuple(
    sorted(os.path.basename(p) for p in glob.glob(os.path.join(SOURCE_ROOT, "scripts", "windows-patches",
                                                                 "ffmpeg-*.patch"))))
PROGRAM_TIMEOUT = 60   # seconds for an installer, an uninstaller or a command-line program
SESSION_TIMEOUT = 240  # seconds for the prefix's first start (wineboot)
CLOSE_LIMIT = 5.0      # seconds from the close box to the player's exit under Wine


def make_package(session, generator):
    """The package cpack makes with that generator (ZIP or NSIS) from the Windows build tree."""
    build = os.environ["EFIRATOR_BUILD_DIR"]
    folder = session.path("packages")
    launch_checks.run_command(session, ["cpack", "-G", generator, "--config",
                                        os.path.join(build, "CPackConfig.cmake"), "-B", folder],
                              "cpack", cwd=build)
    ending = {"ZIP": ".zip", "NSIS": ".exe"}[generator]
    made = [name for name in os.listdir(folder) if name.endswith(ending)]
    check(len(made) == 1, f"cpack -G {generator} made {made}, expected one {ending} file")
    return os.path.join(folder, made[0])


# Wine takes its ANSI code page from the locale: 1251 (Cyrillic), 1252 (Western) and 932
# (Japanese, where a 1251 byte may lead a two-byte character).
LOCALES = {"ru_RU.UTF-8": 1251, "en_US.UTF-8": 1252, "ja_JP.UTF-8": 932}
LOCALE_TIMEOUT = 120   # seconds for localedef to generate a missing locale


def ensure_locale(locale):
    """Generates the UTF-8 locale if the system lacks it."""
    def present():
        names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        return locale.lower().replace("utf-8", "utf8") in (name.lower() for name in names)
    if present():
        return
    language = locale.split(".")[0]
    done = subprocess.run(["localedef", "-i", language, "-f", "UTF-8", locale],
                          capture_output=True, text=True, timeout=LOCALE_TIMEOUT)
    check(present(), f"could not generate the locale {locale} with localedef: {done.stderr}")


def setup_locale():
    """The locale the test's Wine setup names (EFIRATOR_WINE_LOCALE), or None."""
    return os.environ.get("EFIRATOR_WINE_LOCALE")


def test_locales():
    """The locales a test goes through: its setup's one, or else each of LOCALES in turn; each
    generated if the system lacks it."""
    locales = [setup_locale()] if setup_locale() else list(LOCALES)
    for locale in locales:
        check(locale in LOCALES, f"no ANSI code page is known for the locale {locale}")
        ensure_locale(locale)
    return locales


def wine_env(session, locale=None):
    locale = locale or setup_locale() or "ru_RU.UTF-8"
    prefix = session.path("wine-prefix")
    return dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                LANG=locale, LC_ALL=locale, DISPLAY=session.display, FONTCONFIG_FILE=WINE_FONTS,
                WINEDLLOVERRIDES=WINE_DLL_OVERRIDES, PULSE_COOKIE=os.path.join(prefix, "pulse-cookie"),
                PULSE_RUNTIME_PATH=os.path.join(prefix, "pulse-runtime"))


def project_version():
    """The version the Windows build tree was configured with."""
    with open(os.path.join(os.environ["EFIRATOR_BUILD_DIR"], "CMakeCache.txt"),
              encoding="utf-8") as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    check(False, "the build tree's CMakeCache.txt names no CMAKE_PROJECT_VERSION")


@contextlib.contextmanager
def wine_session(session, locale=None):
    """The test's own Wine prefix with its wineserver running, in that locale; ended
    afterwards."""
    env = wine_env(session, locale)
    ensure_locale(env["LANG"])
    try:
        launch_checks.run_command(session, [WINE_SESSION, "start-own", env["WINEPREFIX"]],
                                  "wine-start", timeout=SESSION_TIMEOUT, env=env)
        yield env
    finally:
        subprocess.run([WINE_SESSION, "stop", env["WINEPREFIX"]], env=env, timeout=PROGRAM_TIMEOUT,
                       stdin=subprocess.DEVNULL, capture_output=True)


def run_windows(session, env, args, log_name, cwd=None):
    """Runs a Windows program under Wine to its end; its exit status."""
    log_path = session.path(log_name + ".log")
    with open(log_path, "wb") as log:
        try:
            return subprocess.run([WINE, *args], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT,
                                  timeout=PROGRAM_TIMEOUT).returncode
        except subprocess.TimeoutExpired:
            check(False, f"{args[0]} did not end within {PROGRAM_TIMEOUT} s")


def unix_path(env, windows_path):
    """The file in the prefix that a C:\\ path names."""
    check(windows_path[:3].upper() == "C:\\", f"{windows_path!r} is not on drive C:")
    return os.path.join(env["WINEPREFIX"], "drive_c", *windows_path[3:].split("\\"))


def check_commands_run(session, env, folder, label):
    """The command-line programs start from the folder and end with their usage status."""
    for program in ("efirator-download.exe", "efirator-play.exe"):
        status = run_windows(session, env, [os.path.join(folder, program)],
                             f"{label}-{program}", cwd=folder)
        check(status == 2, f"{program} without arguments exited {status}, expected 2 (its "
                           f"usage) ({label}):\n{session.log(f'{label}-{program}')}")


def check_player_starts(session, env, program, folder, label):
    """The player, started in folder, shows its window and ends with 0 on the close box."""
    player = session.spawn([WINE, program], "player", env=env, cwd=folder)
    window = session.find_window(player, timeout=PROGRAM_TIMEOUT)
    session.request_close(window)
    code, seconds = session.player_exit(player, CLOSE_LIMIT)
    check(code == 0, f"the player exited with {code} {seconds:.1f} s after the close box ({label})")


def shortcut(path):
    """(target, working folder) of a Windows shell link (.lnk) file."""
    with open(path, "rb") as f:
        data = f.read()
    check(len(data) >= 0x4C and data[:4] == b"\x4c\x00\x00\x00", f"{path} is no shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & 0x01:  # an item id list
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x02:  # link info, with the target's local path
        info_size, _, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, offset)
        if info_flags & 0x01:
            start = offset + base_offset
            target = data[start:data.index(b"\x00", start)].decode("cp1251")
        offset += info_size
    unicode = bool(flags & 0x80)
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "working"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            size = count * (2 if unicode else 1)
            raw = data[offset + 2:offset + 2 + size]
            # Some writers count the closing NUL too.
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1251").rstrip("\x00")
            offset += 2 + size
    return target, strings.get("working")
