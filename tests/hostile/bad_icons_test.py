#!/usr/bin/env python3
"""Bad icon files next to the shipped player: "star.ico" and "star_loud.ico" truncated, of
garbage bytes, 4096 x 4096 pixels (an icon holding a PNG, and a bitmap), folders of those
names, symlinks to /dev/zero (read without end, they filled memory) or FIFOs (which blocked
the start before the window existed). Each time the player starts and runs: every genre is listed, with no image where a file
cannot serve and a scaled one where it can, a genre loads and gets its loud star, and the close
box ends the player."""
import os
import random
import struct
import subprocess

import hostile_player as hp
from fixture_site import genre_page
from harness import check, run_test
from hostile_site import HostileSite, Route, fixed, http_head
from player_views import close_and_expect_exit, double_click_row, wait_for_genre_rows

SIDE = 4096
ZERO = "symlink to /dev/zero"
FIFO = "fifo"
CLOSE_LIMIT = 3.0
LOAD_TIMEOUT = 15


def icon_holding_png(png):
    """An icon file with one 256-or-more entry stored as PNG, as icons since Windows Vista."""
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 22) + png


def bitmap(side):
    """A 24-bit bitmap file, side x side, all one colour."""
    row = b"\x20\x40\xc0" * side
    pixels = row * side
    head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return head + info + pixels


def large_png(session):
    path = session.path("large.png")
    subprocess.run(["convert", "-size", f"{SIDE}x{SIDE}", "xc:#c04020", f"png:{path}"],
                   check=True, timeout=60)
    with open(path, "rb") as f:
        return f.read()


def cases(session, data_dir):
    """name: (bytes of star.ico, bytes of star_loud.ico, whether rows show an image); None
    for either file makes a folder of that name, ZERO a symlink to /dev/zero, FIFO a FIFO."""
    with open(os.path.join(data_dir, "star.ico"), "rb") as f:
        shipped = f.read()
    generator = random.Random(5)
    return {
        "truncated": (shipped[:len(shipped) // 2], shipped[:40], False),
        "garbage": (generator.randbytes(4096), generator.randbytes(100), False),
        "4096 x 4096": (icon_holding_png(large_png(session)), bitmap(SIDE), True),
        "folders": (None, None, False),
        "symlinks to /dev/zero": (ZERO, ZERO, False),
        "fifos": (FIFO, FIFO, False),
    }


def write_icon(runtime, name, content):
    path = os.path.join(runtime, name)
    if content is None:
        os.mkdir(path)
    elif content is ZERO:
        os.symlink("/dev/zero", path)
    elif content is FIFO:
        os.mkfifo(path)
    else:
        with open(path, "wb") as f:
            f.write(content)


def body(session, args):
    with open(os.path.join(args.data, hp.GENRE_FILE), "rb") as f:
        genres = f.read().splitlines()
    rock = genres.index(b"Rock")
    page = genre_page([("One", "http://127.0.0.1:8001/1.pls"), ("Two", "http://127.0.0.1:8001/2.pls")])
    site = HostileSite({"/radio/Rock": Route(http_head(length=len(page)), fixed(page))}, ports=(80,))
    try:
        session.start_display()
        for n, (name, (plain, loud, images)) in enumerate(cases(session, args.data).items()):
            runtime = hp.write_runtime(session, args.data, icons=(hp.GENRE_FILE,), name=f"runtime{n}")
            write_icon(runtime, "star.ico", plain)
            write_icon(runtime, "star_loud.ico", loud)
            player, window = hp.start_player(session, args.binary, runtime)
            shot, bands = wait_for_genre_rows(session, window, len(genres), f"genres{n}.png")
            check((hp.icon_pixels(shot, bands[0]) > 0) == images,
                  f"{name}: the plain star {'is missing' if images else 'shows all the same'}")

            double_click_row(session, window, shot, bands[rock])
            hp.wait_for_station_list(session, window, 2, LOAD_TIMEOUT, f"stations{n}.png")
            hp.press_toggle(session, window)
            again = hp.wait_for_genre_list(session, window, len(genres), 10, f"genres-again{n}.png")
            check((hp.icon_pixels(again, bands[rock]) > 0) == images,
                  f"{name}: the loud star {'is missing' if images else 'shows all the same'}")
            close_and_expect_exit(session, window, player, CLOSE_LIMIT, name)
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("bad-icons", body, private_net=True)
