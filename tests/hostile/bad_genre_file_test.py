#!/usr/bin/env python3
"""A bad "стили.txt" next to the shipped player: 100000 lines, binary garbage, a file another
program holds open for writing (which the player may not read; as root no file mode would
stop it), a folder of that name, a symlink to /dev/zero (empty lines without end if read) or a
FIFO (which would block the open before the window exists). Each time the player starts and runs: it lists what the
file can give (nothing where it cannot serve), a double-click loads a genre, the button swaps
the lists, and the close box ends the player."""
import os
import random

import hostile_player as hp
from fixture_site import genre_page
from harness import check, run_test
from hostile_site import HostileSite, Route, fixed, http_head
from player_views import DARK, LIST_INSIDE, close_and_expect_exit, double_click_row

MANY_LINES = 100000
LINE_MOST = 30           # pixels: a band of text no higher than this is one row
START_TIMEOUT = 10
LOAD_TIMEOUT = 15
CLOSE_LIMIT = 3.0
STATIONS = [("One", "http://127.0.0.1:8001/1.pls"), ("Two", "http://127.0.0.1:8001/2.pls")]


def many_lines():
    return b"Rock\r\n" + b"".join(b"Genre %d\n" % n for n in range(1, MANY_LINES))


def garbage():
    return random.Random(3).randbytes(65536)


def write_genre_file(runtime, kind):
    """Makes the genre file of that kind; returns what must stay open while the player starts."""
    path = os.path.join(runtime, hp.GENRE_FILE)
    if kind == "folder":
        os.mkdir(path)
        return None
    if kind == "symlink to /dev/zero":
        os.symlink("/dev/zero", path)
        return None
    if kind == "fifo":
        os.mkfifo(path)
        return None
    if kind == "held open for writing":
        writer = open(path, "wb")
        writer.write(b"Rock\n")
        writer.flush()
        return writer
    with open(path, "wb") as f:
        f.write(many_lines() if kind == "100000 lines" else garbage())
    return None


def first_rows(session, window, png_name, empty):
    """The genre list's first screenshot that shows rows of text (none when empty): every dark
    band as high as a line, so not the black of a window that has not painted yet."""
    def shows(image):
        bands = image.dark_bands(LIST_INSIDE, DARK)
        return all(bottom - top < LINE_MOST for top, bottom in bands) and (not bands) == empty

    return session.screenshot_when(window, session.path(png_name),
                                   "no genre rows" if empty else "genre rows", shows, START_TIMEOUT)


def body(session, args):
    page = genre_page(STATIONS)
    site = HostileSite({"/radio/Rock": Route(http_head(length=len(page)), fixed(page))}, ports=(80,))
    try:
        session.start_display()
        kinds = ["100000 lines", "binary garbage", "held open for writing", "folder",
                 "symlink to /dev/zero", "fifo"]
        for n, kind in enumerate(kinds):
            runtime = hp.write_runtime(session, args.data, name=f"runtime{n}")
            writer = write_genre_file(runtime, kind)
            try:
                player, window = hp.start_player(session, args.binary, runtime)
                empty = writer is not None or kind not in ("100000 lines", "binary garbage")
                genres = first_rows(session, window, f"genres{n}.png", empty)
            finally:
                if writer:
                    writer.close()
            if not empty:
                # A row's genre is loaded: Rock has its page, a line of garbage gets the 404.
                requests = len(site.paths_requested())
                double_click_row(session, window, genres, genres.dark_bands(LIST_INSIDE, DARK)[0])
                stations = len(STATIONS) if kind == "100000 lines" else 0
                hp.wait_for_station_list(session, window, stations, LOAD_TIMEOUT, f"stations{n}.png")
                check(len(site.paths_requested()) == requests + 1, f"{kind}: no genre page was asked for")
            else:
                # The empty list still gives way to the station list and comes back.
                hp.press_toggle(session, window)
                hp.wait_for_station_list(session, window, 0, LOAD_TIMEOUT, f"stations{n}.png")
                hp.press_toggle(session, window)
                first_rows(session, window, f"genres-again{n}.png", True)
            hp.alive(player, f"with a genre file of {kind}")
            close_and_expect_exit(session, window, player, CLOSE_LIMIT, kind)
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("bad-genre-file", body, private_net=True)
