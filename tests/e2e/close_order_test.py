#!/usr/bin/env python3
"""A close that the window manager asks for (WM_DELETE_WINDOW) while a handler blocks comes after
the input made before it: row 0's playlist is held back by the server, meanwhile the mouse
double-clicks rows 1 and 2 in turn, 30 times, and then the window manager asks the window to
close. Every one of the 30 is handled, in its order, before the player ends with 0."""
from fixture_site import FixtureSite
from harness import check, run_test, wait_until
from input_order_test import PLAYLIST_PORT, TITLES, playlist_path, site_routes
from player_views import LOAD_TIMEOUT, double_click_row, load_rock_stations

HOLD = 10.0        # seconds the server holds back playlist 0, longer than the double-clicks take
DOUBLE_CLICKS = 30


def body(session, args):
    site = FixtureSite(site_routes(), session.path("requests"), ports=(80, PLAYLIST_PORT),
                       holds={playlist_path(0): HOLD})
    try:
        session.start_display()
        runtime = session.make_runtime_folder(args.data, ("стили.txt",))
        with open(f"{runtime}/стили.txt", "rb") as f:
            genres = f.read().splitlines()
        check(b"Rock" in genres, "the shipped genre file has no Rock")
        player = session.start_player(args.binary, runtime)
        window = session.find_window(player)
        _, stations, rows = load_rock_stations(session, window, genres, len(TITLES))

        double_click_row(session, window, stations, rows[0])
        wait_until("the request of playlist 0",
                   lambda: playlist_path(0) in site.paths_requested(PLAYLIST_PORT), LOAD_TIMEOUT)
        # Rows in turn, so that no click makes a double-click with the one before it.
        for n in range(DOUBLE_CLICKS):
            double_click_row(session, window, stations, rows[1 + n % 2])
        session.request_close(window)
        check(site.times_answered(playlist_path(0)) == 0,
              f"the input took longer than the {HOLD} s hold; it did not reach a blocked player")

        code, _ = session.player_exit(player, LOAD_TIMEOUT + HOLD + DOUBLE_CLICKS)
        check(code == 0, f"the player's exit status after the close was {code}, expected 0")
        fetched = site.paths_requested(PLAYLIST_PORT)
        expected = [playlist_path(0)] + [playlist_path(1 + n % 2) for n in range(DOUBLE_CLICKS)]
        check(fetched == expected,
              f"{len(fetched) - 1} of the {DOUBLE_CLICKS} double-clicks were handled before the close: "
              f"the playlists fetched were {fetched}")
    finally:
        site.stop()


if __name__ == "__main__":
    run_test("close_order", body, private_net=True)
