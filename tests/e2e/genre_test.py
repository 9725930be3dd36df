#!/usr/bin/env python3
"""Genre double-clicks on the shipped player, in a private network where the directory's host
is a loopback fixture site: the exact request, the page kept in "Temp.txt", and the page's
stations shown in the station list; first for a Latin genre of the shipped list, then, back in
the genre view, for a Cyrillic one added to it, whose request carries the genre's own
Windows-1251 bytes whatever the system's code page is."""
import os

from fixture_site import FixtureSite, genre_page, request_path
from harness import SHIPPED_FILES, check, run_test, save_for_docs, wait_until
from player_views import (LOAD_TIMEOUT, TOGGLE_BUTTON, close_and_expect_exit, double_click_row,
                          wait_for_genre_rows, wait_for_station_rows)

GENRE = b"Rock"
# In code page 932 its lower-case letters read as lead bytes of two-byte characters.
CYRILLIC_GENRE = "Шансон".encode("cp1251")
STATIONS = [("Station One", "http://127.0.0.1:8001/playlist1.pls"),
            ("Station Two", "http://127.0.0.1:8001/playlist2.pls"),
            ("Station Three", "http://127.0.0.1:8001/playlist3.pls")]
CYRILLIC_STATIONS = [("Радио Шансон", "http://127.0.0.1:8001/playlist4.pls"),
                     ("Шансон Плюс", "http://127.0.0.1:8001/playlist5.pls")]
CLOSE_LIMIT = 2.0


def genre_request(genre):
    return (b"GET /radio/" + genre + b" HTTP/1.1\r\nAccept: */*\r\nHost: www.shoutcast.com\r\n"
            b"Connection: close\r\n\r\n")


def load_genre(session, site, runtime, window, genre_view, row, genre, page, stations, png_name):
    """Double-clicks the genre's row and checks the one request it makes, the page kept in
    "Temp.txt" and the station rows shown."""
    asked_before = len(site.requests_to(80))
    double_click_row(session, window, genre_view, row)
    requests = wait_until(f"the request of genre {genre!r}",
                          lambda: site.requests_to(80)[asked_before:], LOAD_TIMEOUT)
    check(requests[0] == genre_request(genre),
          f"the request was {requests[0]!r}, expected {genre_request(genre)!r}")
    temp_txt = os.path.join(runtime, "Temp.txt")

    def saved_page():
        try:
            with open(temp_txt, "rb") as f:
                return f.read() == page
        except OSError:
            return False

    wait_until(f'"Temp.txt" to hold the page of genre {genre!r}', saved_page, LOAD_TIMEOUT)
    wait_for_station_rows(session, window, len(stations), png_name, genre_view)
    asked = len(site.requests_to(80)) - asked_before
    check(asked == 1, f"{asked} requests reached the site for genre {genre!r}, expected one")


def body(session, args):
    page = genre_page(STATIONS)
    cyrillic_page = genre_page(CYRILLIC_STATIONS, "cp1251")
    site = FixtureSite({"/radio/Rock": ("text/html", page),
                        request_path(genre_request(CYRILLIC_GENRE)): ("text/html", cyrillic_page)},
                       session.path("requests"))
    try:
        session.start_display()
        with open(os.path.join(args.data, "стили.txt"), "rb") as f:
            genres = f.read().splitlines()
        check(GENRE in genres, "the shipped genre file has no Rock")
        runtime = session.make_runtime_folder(args.data, SHIPPED_FILES)
        genres.append(CYRILLIC_GENRE)
        with open(os.path.join(runtime, "стили.txt"), "ab") as f:
            f.write(CYRILLIC_GENRE + b"\n")
        player = session.start_player(args.binary, runtime)
        window = session.find_window(player)
        genre_view, bands = wait_for_genre_rows(session, window, len(genres), "genres.png")

        load_genre(session, site, runtime, window, genre_view, bands[genres.index(GENRE)],
                   GENRE, page, STATIONS, "stations.png")
        save_for_docs(session.path("stations.png"), "stations.png")

        session.click(window, *TOGGLE_BUTTON)
        wait_for_genre_rows(session, window, len(genres), "genres-again.png")
        load_genre(session, site, runtime, window, genre_view, bands[-1], CYRILLIC_GENRE,
                   cyrillic_page, CYRILLIC_STATIONS, "stations-cyrillic.png")
        close_and_expect_exit(session, window, player, CLOSE_LIMIT, "genre")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("genre", body, private_net=True)
