#!/usr/bin/env python3
"""Genre pages from a hostile directory against the shipped player, in a private network where
the directory's host is loopback: a page of 50 MB without a length, read until the server falls
silent; a page that is one line of 10 MB; a page whose last bytes drip in one every 900 ms.
Each time the player lists what the page holds, its memory stays far below the page's size
(the line, which is one text, excepted), and once the download has ended as its waits allow
the window answers again; the next genre then loads as usual. A "Temp.txt" that is a symlink
to a file outside the working directory is replaced, and that file keeps its bytes."""
import os
import time

import hostile_player as hp
from fixture_site import genre_page
from harness import check, run_test
from hostile_site import HostileSite, Route, dripped, fixed, http_head, repeated
from player_views import close_and_expect_exit, double_click_row, wait_for_genre_rows

MB = 1024 * 1024
GENRES = [b"Big", b"OneLine", b"Drip", b"Rock"]
BIG_PAGE = 50 * MB
LONG_LINE = 10 * MB
DRIP_BYTES = 67               # a byte every 0.9 s for a minute
DRIP_INTERVAL = 0.9
FILLER = b'<div class="filler">' + b"f" * 100 + b"</div>\n"
CLOSE_LIMIT = 3.0
OUTSIDE_BYTES = b"the user's own file, outside the working directory\n"


def entry(title, link):
    return (f'<div class="row"><a class="playbutton clickabletitle" href="{link}" '
            f'title="{title}">{title}</a></div>\n').encode()


def stations(prefix, count):
    return [(f"{prefix} {n}", f"http://127.0.0.1:8001/{prefix.lower()}{n}.pls") for n in range(count)]


def routes():
    big_start = b"<html>\n<body>\n" + entry("First", "http://127.0.0.1:8001/first.pls")
    big_end = entry("Last", "http://127.0.0.1:8001/last.pls") + b"</body>\n</html>\n"
    drip_page = genre_page(stations("Drip", 3)) + entry("Dripped", "http://127.0.0.1:8001/d.pls")
    rock_page = genre_page(stations("Rock", 5))
    return {
        # No length and no chunking: read until a second passes without data.
        "/radio/Big": Route(http_head(), repeated(big_start, FILLER, BIG_PAGE, big_end),
                            hold_open=True),
        "/radio/OneLine": Route(http_head(length=LONG_LINE), repeated(
            entry("Long", "http://127.0.0.1:8001/long.pls")[:-1], b"x", LONG_LINE, b"\n")),
        "/radio/Drip": Route(http_head(length=len(drip_page)), dripped(
            drip_page[:-DRIP_BYTES], drip_page[-DRIP_BYTES:], DRIP_INTERVAL)),
        "/radio/Rock": Route(http_head(length=len(rock_page)), fixed(rock_page)),
    }


# genre, stations listed, seconds the load may take, most MB the peak memory may grow by.
# A page without a length ends at the first pause of the server that lasts into the next second;
# a loaded machine may make the sending side pause, and then only the first station is there.
CASES = [
    (b"Big", (1, 2), 60, 20),
    (b"OneLine", 1, 60, 4 * LONG_LINE // MB),
    (b"Drip", 4, 90, 10),
    (b"Rock", 5, 15, 10),
]


def body(session, args):
    site = HostileSite(routes(), ports=(80,))
    try:
        session.start_display()
        runtime = hp.write_runtime(session, args.data, b"\n".join(GENRES) + b"\n")
        # A "Temp.txt" left as a symlink to a file outside the working directory: the downloads
        # replace the link and never write into that file.
        outside = session.path("outside.txt")
        with open(outside, "wb") as f:
            f.write(OUTSIDE_BYTES)
        os.symlink(outside, os.path.join(runtime, "Temp.txt"))
        player, window = hp.start_player(session, args.binary, runtime)
        genre_view, bands = wait_for_genre_rows(session, window, len(GENRES), "genres.png")
        for genre, count, timeout, growth_limit in CASES:
            label = genre.decode()
            before = hp.peak_memory_mb(player)
            began = time.monotonic()
            double_click_row(session, window, genre_view, bands[GENRES.index(genre)])
            image = hp.wait_for_station_list(session, window, count, timeout, f"{label}.png")
            seconds = time.monotonic() - began
            hp.alive(player, f"after the {label} page")
            growth = hp.peak_memory_mb(player) - before
            print(f"{label}: {count} stations after {seconds:.1f} s, peak memory +{growth:.1f} MB")
            check(growth < growth_limit,
                  f"the peak memory grew by {growth:.1f} MB on the {label} page, "
                  f"limit {growth_limit} MB")
            if genre == b"Big":
                kept = os.path.getsize(os.path.join(runtime, "Temp.txt"))
                listed = hp.text_rows(image) - 1
                check(kept <= BIG_PAGE, f'"Temp.txt" holds {kept} bytes, more than the {BIG_PAGE} sent')
                check((kept == BIG_PAGE) == (listed == 2),
                      f'"Temp.txt" holds {kept} of {BIG_PAGE} bytes but {listed} stations are listed')
                if kept < BIG_PAGE:
                    print(f"the server paused after {kept} bytes; the page ended there, as it should")
            if genre == b"Drip":
                dripping = DRIP_BYTES * DRIP_INTERVAL
                check(seconds > dripping - 2,
                      f"the dripping page was listed after {seconds:.1f} s, before its "
                      f"{dripping:.1f} s of drip had ended")
            hp.press_toggle(session, window)
            hp.wait_for_genre_list(session, window, len(GENRES), 10)
        with open(outside, "rb") as f:
            check(f.read() == OUTSIDE_BYTES, "a download wrote through the symlink at Temp.txt")
        check(not os.path.islink(os.path.join(runtime, "Temp.txt")), "Temp.txt is still the symlink")
        check(site.paths_requested() == [f"/radio/{g.decode()}" for g, *_ in CASES],
              f"the site saw {site.paths_requested()}")
        close_and_expect_exit(session, window, player, CLOSE_LIMIT, "hostile pages")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("hostile-pages", body, private_net=True)
