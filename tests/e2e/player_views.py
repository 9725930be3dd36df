"""Where the player's widgets stand in its client area, and how the tests read and drive them
through screenshots and clicks."""
from harness import check, scaled

# Client positions at 96 DPI, at the display's scale.
TOGGLE_BUTTON = scaled(45, 15)            # centre of the button at 10,5 70 x 20
SLIDER = scaled(170, 5, 390, 25)          # the volume slider's box
LIST_BOX = scaled(5, 30, 395, 495)        # both lists stand here
LIST_INSIDE = scaled(8, 33, 392, 492)     # inside the list frame
HEADER = scaled(8, 30, 392, 50)           # where the station list's header line stands
BELOW_HEADER = scaled(8, 55, 392, 492)
DARK = 110                          # grey level below which a pixel is text

SHOT_TIMEOUT = 5                    # seconds for the window to show a state
LOAD_TIMEOUT = 15                   # seconds for a download and its list to appear


def text_start(shot, band):
    """The leftmost text pixel of one band of rows."""
    x0, _, x1, _ = LIST_INSIDE
    top, bottom = band
    return min(x for y in range(top, bottom) for x in range(x0, x1) if shot.luminance(x, y) < DARK)


def wait_for_genre_rows(session, window, count, png_name):
    """The screenshot once the genre list shows count rows of text; returns it with the bands."""
    shot = session.screenshot_when(
        window, session.path(png_name), f"{count} genre rows",
        lambda image: len(image.dark_bands(LIST_INSIDE, DARK)) == count, SHOT_TIMEOUT)
    return shot, shot.dark_bands(LIST_INSIDE, DARK)


def double_click_row(session, window, shot, band):
    """Double-clicks a row's text, a few pixels into its first letter."""
    top, bottom = band
    session.click(window, text_start(shot, band) + 3, (top + bottom) // 2, count=2)


def wait_for_station_rows(session, window, count, png_name, genre_view):
    """The screenshot once the station list has replaced the genre list and shows its header
    and count rows of text."""
    return session.screenshot_when(
        window, session.path(png_name), f"the station list with {count} rows",
        lambda image: image.differs_from(genre_view, HEADER)
        and len(image.dark_bands(LIST_INSIDE, DARK)) == count + 1,
        LOAD_TIMEOUT)


def station_bands(shot):
    """The station rows' text bands, the header's left out."""
    bands = shot.dark_bands(LIST_INSIDE, DARK)
    check(bands, "the station list shows no header")
    return bands[1:]


def load_rock_stations(session, window, genres, count):
    """Once the genre list shows the genres, double-clicks Rock and waits for its count stations:
    the screenshots of both lists and the station rows' bands."""
    genre_view, bands = wait_for_genre_rows(session, window, len(genres), "genres.png")
    double_click_row(session, window, genre_view, bands[genres.index(b"Rock")])
    stations = wait_for_station_rows(session, window, count, "stations.png", genre_view)
    return genre_view, stations, station_bands(stations)


def close_and_expect_exit(session, window, player, limit, label):
    session.request_close(window)
    code, seconds = session.player_exit(player, limit)
    check(code is not None, f"the player still runs {limit} s after the close box ({label})")
    check(code == 0, f"the player exited with status {code} after the close box ({label})")
    print(f"{label}: closed in {seconds:.2f} s")
