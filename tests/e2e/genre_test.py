#!/usr/bin/env python3
"""A genre double-click on the shipped player, in a private network where the directory's host
is a loopback fixture site: the exact request, the page kept in "Temp.txt", and the page's
stations shown in the station list."""
import os

from fixture_site import FixtureSite, genre_page
from harness import SHIPPED_FILES, check, run_test, save_for_docs, wait_until
from player_views import (LOAD_TIMEOUT, close_and_expect_exit, double_click_row,
                          wait_for_genre_rows, wait_for_station_rows)

GENRE = b"Rock"
EXPECTED_REQUEST = (b"GET /radio/Rock HTTP/1.1\r\nAccept: */*\r\nHost: www.shoutcast.com\r\n"
                    b"Connection: close\r\n\r\n")
STATIONS = [("Station One", "http://127.0.0.1:8001/playlist1.pls"),
            ("Station Two", "http://127.0.0.1:8001/playlist2.pls"),
            ("Station Three", "http://127.0.0.1:8001/playlist3.pls")]
CLOSE_LIMIT = 2.0


def body(session, args):
    page = genre_page(STATIONS)
    site = FixtureSite({"/radio/Rock": ("text/html", page)}, session.path("requests"))
    try:
        session.start_display()
        with open(os.path.join(args.data, "стили.txt"), "rb") as f:
            genres = f.read().splitlines()
        check(GENRE in genres, "the shipped genre file has no Rock")
        runtime = session.make_runtime_folder(args.data, SHIPPED_FILES)
        player = session.start_player(args.binary, runtime)
        window = session.find_window(player)
        genre_view, bands = wait_for_genre_rows(session, window, len(genres), "genres.png")

        double_click_row(session, window, genre_view, bands[genres.index(GENRE)])
        requests = wait_until("the genre page request", lambda: site.requests_to(80), LOAD_TIMEOUT)
        check(requests[0] == EXPECTED_REQUEST,
              f"the request was {requests[0]!r}, expected {EXPECTED_REQUEST!r}")

        temp_txt = os.path.join(runtime, "Temp.txt")

        def saved_page():
            try:
                with open(temp_txt, "rb") as f:
                    return f.read() == page
            except OSError:
                return False

        wait_until('"Temp.txt" to hold the genre page', saved_page, LOAD_TIMEOUT)
        wait_for_station_rows(session, window, len(STATIONS), "stations.png", genre_view)
        save_for_docs(session.path("stations.png"), "stations.png")
        check(len(site.requests_to(80)) == 1,
              f"{len(site.requests_to(80))} requests reached the site, expected one")
        close_and_expect_exit(session, window, player, CLOSE_LIMIT, "genre")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("genre", body, private_net=True)
