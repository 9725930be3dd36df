#!/usr/bin/env python3
"""The shipped player as a screen reader sees it through AT-SPI (read with pyatspi, as Orca
reads it), on an accessibility stack of the test's own, in a private network with a loopback
directory site: the window a frame named by its title, the lists, the button and the slider with
their roles and Russian names, the slider's value, the focus on the visible list at start, after
a genre load and after the button is pressed through its action, and the row with the loud star
described as the active genre ("выбран") and station ("играет"), the description moving with the
star. The rows are double-clicked where AT-SPI says they are on the screen, as a screen reader's
mouse emulation does."""
import os

from accessibility_bus import AccessibilityBus, import_pyatspi
from fixture_site import FixtureSite, genre_page, playlist
from harness import check, run_test, wait_for_value, wait_until
from player_views import LOAD_TIMEOUT, close_and_expect_exit

PLAYLIST_PORT = 8001
NO_STREAM = "http://127.0.0.1:9/none.mp3"   # nothing listens there: the station stays silent
STATIONS = ["Tone Radio One", "Радио Тон Два"]
APPEAR_TIMEOUT = 20       # seconds for the player to show itself on the accessibility bus
STEP_TIMEOUT = 10         # seconds for the tree to tell what a double-click or a press did
CLOSE_LIMIT = 2.0
GENRE = "Rock"


def site_routes():
    links = [f"http://127.0.0.1:{PLAYLIST_PORT}/playlist{n}.pls" for n in (1, 2)]
    routes = {"/radio/Rock": ("text/html", genre_page(list(zip(STATIONS, links)), "cp1251"))}
    for n, title in enumerate(STATIONS, 1):
        routes[f"/playlist{n}.pls"] = ("audio/x-scpls", playlist(NO_STREAM, title))
    return routes


class PlayerTree:
    """The player's window as AT-SPI gives it, read anew at each look: pyatspi keeps what it
    read (children, names, states) until signals that it takes only in a main loop with listeners
    tell it otherwise, so each look clears what it kept."""

    def __init__(self, pyatspi):
        self.pyatspi = pyatspi

    def frame(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
            if app is not None and app.name == "efirator":
                app.clear_cache()
                return app.getChildAtIndex(0) if app.childCount > 0 else None
        return None

    def widget(self, role):
        frame = self.frame()
        for child in (frame.getChildAtIndex(i) for i in range(frame.childCount)):
            if child.getRole() == role:
                return child
        raise AssertionError(f"the window has no {role}")

    def has_state(self, accessible, state):
        return accessible.getState().contains(state)

    def rows(self, view):
        """(name, description) of each row, the header line left out."""
        pyatspi = self.pyatspi
        cells = (view.getChildAtIndex(i) for i in range(view.childCount))
        return [(cell.name, cell.description) for cell in cells
                if cell is not None and cell.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL)]

    def row_centre(self, view, name):
        pyatspi = self.pyatspi
        for cell in (view.getChildAtIndex(i) for i in range(view.childCount)):
            if cell is not None and cell.name == name:
                box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                return box.x + box.width // 2, box.y + box.height // 2
        raise AssertionError(f"no row named {name!r}")

    def focused(self):
        """The role of the widget that holds the focus, or None."""
        pyatspi = self.pyatspi
        frame = self.frame()
        for child in (frame.getChildAtIndex(i) for i in range(frame.childCount)):
            if self.has_state(child, pyatspi.STATE_FOCUSED):
                return child.getRoleName()
        return None


def double_click_at(session, point):
    x, y = point
    session.x_command(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "60", "1"])


def expected_rows(names, active=None, note=""):
    return [(name, note if name == active else "") for name in names]


def body(session, args):
    site = FixtureSite(site_routes(), session.path("requests"), ports=(80, PLAYLIST_PORT))
    bus = AccessibilityBus(session)
    try:
        session.start_display()
        player_env = bus.start()
        with open(os.path.join(args.data, "стили.txt"), "rb") as f:
            genres = [line.decode("cp1251") for line in f.read().splitlines()]
        check(GENRE in genres, "the shipped genre file has no Rock")
        player = session.start_player(args.binary, session.make_runtime_folder(args.data), player_env)
        window = session.find_window(player)
        pyatspi = import_pyatspi(bus, APPEAR_TIMEOUT)
        tree = PlayerTree(pyatspi)
        frame = wait_until("the player's window on the accessibility bus", tree.frame, APPEAR_TIMEOUT)

        check(frame.getRole() == pyatspi.ROLE_FRAME, f"the window is a {frame.getRoleName()}, not a frame")
        check(frame.name == "Эфиратор", f"the window is named {frame.name!r}")
        roles = [pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_SLIDER]
        names = ["Список стилей станций", "Список станций...", "Стили", "Громкость"]
        genre_list, station_list, button, slider = (tree.widget(role) for role in roles)
        for widget, name in zip((genre_list, station_list, button, slider), names):
            check(widget.name == name, f"the {widget.getRoleName()} is named {widget.name!r}, not {name!r}")
        value = slider.queryValue()
        check((value.minimumValue, value.currentValue, value.maximumValue) == (0, 50, 100),
              f"the slider tells {value.minimumValue}..{value.maximumValue} at {value.currentValue}")
        check(tree.has_state(genre_list, pyatspi.STATE_SHOWING), "the genre list is not showing")
        check(not tree.has_state(station_list, pyatspi.STATE_SHOWING), "the hidden station list is showing")
        wait_for_value("the widget with the focus at start", tree.focused, "list", STEP_TIMEOUT)
        wait_for_value("the genre rows", lambda: tree.rows(tree.widget(pyatspi.ROLE_LIST)), expected_rows(genres),
                       STEP_TIMEOUT)

        # A genre load: the station list is shown, has the focus, and Rock is the active genre.
        double_click_at(session, tree.row_centre(genre_list, GENRE))
        wait_for_value("the station rows", lambda: tree.rows(station_list), expected_rows(STATIONS), LOAD_TIMEOUT)
        check(tree.has_state(station_list, pyatspi.STATE_SHOWING), "the station list is not showing")
        wait_for_value("the widget with the focus after the genre load", tree.focused, "tree", STEP_TIMEOUT)
        wait_for_value("the genre rows after the genre load", lambda: tree.rows(genre_list),
                       expected_rows(genres, GENRE, "выбран"), STEP_TIMEOUT)

        # Each station started is the active one, and the star leaves the one before.
        for station in STATIONS:
            double_click_at(session, tree.row_centre(station_list, station))
            wait_for_value(f"the station rows after {station!r} started", lambda: tree.rows(station_list),
                           expected_rows(STATIONS, station, "играет"), LOAD_TIMEOUT)
            wait_for_value("the window's name", lambda: tree.frame().name, station, STEP_TIMEOUT)

        # The button pressed as a screen reader presses it, without taking the focus.
        actions = button.queryAction()
        press = [actions.getName(i) for i in range(actions.nActions)].index("Press")
        check(actions.doAction(press), "the button's press action failed")
        wait_for_value("the widget with the focus after the button", tree.focused, "list", STEP_TIMEOUT)
        check(tree.has_state(genre_list, pyatspi.STATE_SHOWING), "the genre list is not back")

        close_and_expect_exit(session, window, player, CLOSE_LIMIT, "accessibility")
    finally:
        site.stop()
        bus.stop()


if __name__ == "__main__":
    run_test("accessibility", body, private_net=True)
