#!/usr/bin/env python3
"""Input made while a handler blocks is handled in its order afterwards, against the selection
each input left: row 0's playlist is held back by the server, and meanwhile the mouse
double-clicks row 1 and then clicks row 2. Then playlist 0 is fetched, then playlist 1, the
window is titled after row 1 and row 1 carries the loud star, and row 2 is only selected. A
close box pressed during a second hold ends the player once the playlist has come.

The test's own star files are plain colours (green for the plain star, red for the loud one),
so that a screenshot tells each row's star, and a selected row by its highlighted ground."""
import os
import struct
import time

from fixture_site import FixtureSite, genre_page, playlist
from harness import TestFailure, check, run_test, scaled, wait_for_value, wait_until
from player_views import (HEADER, LIST_INSIDE, LOAD_TIMEOUT, SHOT_TIMEOUT, TOGGLE_BUTTON,
                          double_click_row, load_rock_stations, text_start, wait_for_genre_rows)

PLAYLIST_PORT = 8001
TITLES = ["Station Zero", "Station One", "Station Two"]
HOLD = 3.0                # seconds the server holds back playlist 0
# Longer than the double-click interval, so that the single click stays a click of its own.
CLICK_PAUSE = 0.8
# Light enough that no star counts as a dark pixel of text where the rows are counted.
PLAIN, LOUD = (90, 220, 90), (255, 110, 110)
# A selected row's label is highlighted: the whole row in Qt's report view, only the text's own
# box in the Win32 list view, which has no full-row selection. The first letters of every title
# lie within that box.
LABEL_WIDTH = scaled(40)[0]


def playlist_path(n):
    return f"/playlist{n}.pls"


def site_routes():
    links = [f"http://127.0.0.1:{PLAYLIST_PORT}{playlist_path(n)}" for n in range(len(TITLES))]
    routes = {"/radio/Rock": ("text/html", genre_page(list(zip(TITLES, links))))}
    for n, title in enumerate(TITLES):
        # Nothing listens on port 9, so each stream fails at once; the handler still titles.
        routes[playlist_path(n)] = ("audio/x-scpls", playlist(f"http://127.0.0.1:9/stream{n}", title))
    return routes


def solid_bmp(colour, size=16):
    """A 24-bit Windows bitmap of one colour; the player reads a file starting with "BM" as one."""
    r, g, b = colour
    row = bytes((b, g, r)) * size + b"\0" * ((4 - size * 3 % 4) % 4)
    pixels = row * size
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def mean_colour(shot, box):
    x0, y0, x1, y1 = box
    total, count = [0, 0, 0], 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            offset = 3 * (y * shot.width + x)
            for c in range(3):
                total[c] += shot.rgb[offset + c]
            count += 1
    return tuple(round(t / count) for t in total)


def highlighted_share(shot, box):
    """The share of the box's pixels in a highlight colour: blue well above red, which neither
    the list's white ground nor its grey text has."""
    x0, y0, x1, y1 = box
    blue = sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if shot.rgb[3 * (y * shot.width + x) + 2] > shot.rgb[3 * (y * shot.width + x)] + 60)
    return blue / ((x1 - x0) * (y1 - y0))


def row_states(shot, bands, text_starts):
    """(star, selected) for each row: star "loud", "plain" or "none" by its colour; selected when
    most of the ground of the row's first letters is the highlight."""
    states = []
    for (top, bottom), start in zip(bands, text_starts):
        middle = (top + 2, bottom - 2)
        r, g, _ = mean_colour(shot, (LIST_INSIDE[0] + 2, middle[0], start - 4, middle[1]))
        star = "loud" if r > g + 40 else "plain" if g > r + 40 else "none"
        label = (start, middle[0], start + LABEL_WIDTH, middle[1])
        states.append((star, highlighted_share(shot, label) > 0.5))
    return states


def body(session, args):
    site = FixtureSite(site_routes(), session.path("requests"), ports=(80, PLAYLIST_PORT),
                       holds={playlist_path(0): HOLD})
    try:
        session.start_display()
        runtime = session.make_runtime_folder(args.data, ("стили.txt",))
        for name, colour in (("star.ico", PLAIN), ("star_loud.ico", LOUD)):
            with open(os.path.join(runtime, name), "wb") as f:
                f.write(solid_bmp(colour))
        with open(os.path.join(runtime, "стили.txt"), "rb") as f:
            genres = f.read().splitlines()
        check(b"Rock" in genres, "the shipped genre file has no Rock")
        player = session.start_player(args.binary, runtime)
        window = session.find_window(player)
        genre_view, stations, rows = load_rock_stations(session, window, genres, len(TITLES))
        starts = [text_start(stations, band) for band in rows]
        check(row_states(stations, rows, starts) == [("plain", False)] * len(TITLES),
              f"the fresh station list shows {row_states(stations, rows, starts)}")

        double_click_row(session, window, stations, rows[0])
        wait_until("the request of playlist 0",
                   lambda: playlist_path(0) in site.paths_requested(PLAYLIST_PORT), LOAD_TIMEOUT)
        # The player now waits for playlist 0 and takes no input: this input waits for it.
        double_click_row(session, window, stations, rows[1])
        time.sleep(CLICK_PAUSE)
        top, bottom = rows[2]
        session.click(window, starts[2] + 3, (top + bottom) // 2)
        session.x_command(["xdotool", "mousemove", "0", "0"])
        check(site.times_answered(playlist_path(0)) == 0,
              f"the input took longer than the {HOLD} s hold; it did not reach a blocked player")

        fetched = wait_until("two playlist requests",
                             lambda: (lambda p: p if len(p) >= 2 else None)(
                                 site.paths_requested(PLAYLIST_PORT)), LOAD_TIMEOUT + HOLD)
        check(fetched[:2] == [playlist_path(0), playlist_path(1)],
              f"the playlists fetched were {fetched}, expected playlist 0, then playlist 1")
        wait_for_value("the window title", lambda: session.title(window), TITLES[1], LOAD_TIMEOUT)
        wanted = [("plain", False), ("loud", False), ("plain", True)]
        seen = []

        def final_rows():
            shot = session.screenshot(window, session.path("final.png"))
            seen.append(row_states(shot, rows, starts))
            return len(seen) > 1 and seen[-1] == seen[-2] == wanted

        try:
            wait_until("the final rows", final_rows, SHOT_TIMEOUT)
        except TestFailure:
            check(False, f"the station rows show {seen[-1] if seen else None} (star, selected), "
                  f"expected {wanted}")
        # Input is handled in order, so once the toggle has shown the genre list, everything
        # before it has been handled too.
        session.click(window, *TOGGLE_BUTTON)
        wait_for_genre_rows(session, window, len(genres), "genres-again.png")
        fetched = site.paths_requested(PLAYLIST_PORT)
        check(fetched == [playlist_path(0), playlist_path(1)],
              f"the playlists fetched were {fetched}, expected only playlist 0, then playlist 1")
        check(session.title(window) == TITLES[1], f"the title became {session.title(window)!r}")

        # The close box pressed while playlist 0 is held again ends the player after it, with 0.
        session.click(window, *TOGGLE_BUTTON)
        session.screenshot_when(window, session.path("stations-again.png"), "the station list again",
                                lambda image: image.differs_from(genre_view, HEADER), SHOT_TIMEOUT)
        double_click_row(session, window, stations, rows[0])
        wait_until("the second request of playlist 0",
                   lambda: site.paths_requested(PLAYLIST_PORT).count(playlist_path(0)) == 2,
                   LOAD_TIMEOUT)
        session.request_close(window)
        check(site.times_answered(playlist_path(0)) == 1,
              f"the close box took longer than the {HOLD} s hold; it did not reach a blocked player")
        code, _ = session.player_exit(player, LOAD_TIMEOUT + HOLD)
        check(code == 0, f"the player's exit status after the close box was {code}, expected 0")
        check(site.times_answered(playlist_path(0)) == 2,
              "the player ended before the playlist it waited for had come")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("input_order", body, private_net=True)
