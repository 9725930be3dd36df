#!/usr/bin/env python3
"""The shipped player ended by a signal while a genre page drips into its part file, in a private
network where the directory's host is loopback: SIGTERM, SIGINT and SIGHUP each end it as the
signal does, no part file stays in its working directory, and the "Temp.txt" an earlier genre
left is as it was."""
import os
import signal
import subprocess
import sys

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TESTS, "e2e"))
sys.path.insert(0, os.path.join(TESTS, "hostile"))

import hostile_player as hp  # noqa: E402
from harness import check, run_test, wait_until  # noqa: E402
from hostile_site import HostileSite, Route, dripped, http_head  # noqa: E402
from player_views import double_click_row, wait_for_genre_rows  # noqa: E402

EARLIER_PAGE = b"<html>the page an earlier genre left</html>\n"
DRIP = b"x" * 600     # a byte every 0.1 s: a minute, longer than any wait here
PART_TIMEOUT = 15     # seconds from the double-click to a part file with bytes in it
END_LIMIT = 5         # seconds from the signal to the player's end


def part_files(runtime):
    return sorted(name for name in os.listdir(runtime) if name.endswith(".part"))


def part_file_written(runtime):
    return any(os.path.getsize(os.path.join(runtime, name)) > 0 for name in part_files(runtime))


def body(session, args):
    site = HostileSite({"/radio/Drip": Route(http_head(length=1000000), dripped(b"<html>\n", DRIP, 0.1))},
                       ports=(80,))
    try:
        session.start_display()
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            name = signal.Signals(number).name
            # Started as a shell's background job, this test has SIGINT ignored, which the player
            # would keep.
            if signal.getsignal(number) == signal.SIG_IGN:
                signal.signal(number, signal.SIG_DFL)
            runtime = hp.write_runtime(session, args.data, b"Drip\n", name=f"runtime-{name}")
            temp_txt = os.path.join(runtime, "Temp.txt")
            with open(temp_txt, "wb") as f:
                f.write(EARLIER_PAGE)
            player, window = hp.start_player(session, args.binary, runtime)
            genre_view, bands = wait_for_genre_rows(session, window, 1, f"genres-{name}.png")
            double_click_row(session, window, genre_view, bands[0])
            wait_until("a part file with bytes in it", lambda: part_file_written(runtime), PART_TIMEOUT)
            player.send_signal(number)
            try:
                code = player.wait(END_LIMIT)
            except subprocess.TimeoutExpired:
                code = None
            check(code == -number, f"{name}: the player ended with {code}, not by the signal, "
                  f"within {END_LIMIT} s")
            check(part_files(runtime) == [], f"{name}: {part_files(runtime)} stayed")
            with open(temp_txt, "rb") as f:
                check(f.read() == EARLIER_PAGE, f'{name}: "Temp.txt" was changed')
            print(f"{name}: the player ended by it, and no part file stayed")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("killed-player", body, private_net=True)
