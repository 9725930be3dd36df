"""What the hostile end-to-end tests share on top of the e2e harness (tests/e2e): the shipped
player started in a folder of the test's own making, its peak memory, and the waits for a list
to appear after a blocking step that may take as long as the download's limits allow."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))

from harness import check  # noqa: E402
from player_views import DARK, HEADER, LIST_INSIDE, TOGGLE_BUTTON  # noqa: E402

GENRE_FILE = "стили.txt"
ICON_FILES = ("star.ico", "star_loud.ico")
ICON_PLACE = 40       # pixels at the start of a row where its image stands, if it has one
COLOURED = 60         # channel spread above which a pixel is coloured rather than grey
HEADER_EDGE = (140, 200)  # grey levels of the station list header's bottom edge


def write_runtime(session, data_dir, genre_file_bytes=None, icons=ICON_FILES, name="runtime"):
    """A working directory with the shipped icons named in icons and, unless None, a genre
    file of these bytes."""
    runtime = session.make_runtime_folder(data_dir, icons, name)
    if genre_file_bytes is not None:
        with open(os.path.join(runtime, GENRE_FILE), "wb") as f:
            f.write(genre_file_bytes)
    return runtime


def start_player(session, binary, runtime, pulse_server=None):
    """The player on the session's display, with the sound server given or none. A sanitizer build keeps freed memory back in a
    quarantine of up to 256 MB, which would hide what the player itself holds; a small one
    keeps the peak memory the player's own."""
    env = session.prepare_player_env(pulse_server)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=4"]))
    player = session.start_player(binary, runtime)
    return player, session.find_window(player)


def peak_memory_mb(player):
    """The player's peak resident memory so far (VmHWM), in MB."""
    with open(f"/proc/{player.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise AssertionError("no VmHWM in /proc status")


def text_rows(image):
    return len(image.dark_bands(LIST_INSIDE, DARK))


def shows_station_header(image):
    """True when the station list's header stands at the top of the list box: its bottom edge
    is a line of plain mid grey across the list, which neither a genre row nor its selection
    (coloured) nor a grid line (light) gives."""
    x0, y0, x1, y1 = HEADER
    for y in range(y0 + 1, y1):  # below the list frame's own top line
        grey = 0
        for x in range(x0, x1):
            r, g, b = image.rgb[3 * (y * image.width + x):3 * (y * image.width + x) + 3]
            grey += max(r, g, b) - min(r, g, b) < COLOURED and HEADER_EDGE[0] <= g <= HEADER_EDGE[1]
        if grey > 0.9 * (x1 - x0):
            return True
    return False


def wait_for_station_list(session, window, stations, timeout, png_name="stations.png"):
    """The screenshot once the station list has replaced the genre list and shows its header
    and that many rows (or any of a tuple of counts): only after the handler that loads it has
    returned does the window paint again."""
    counts = stations if isinstance(stations, tuple) else (stations,)
    return session.screenshot_when(
        window, session.path(png_name), f"the station list with {stations} rows",
        lambda image: shows_station_header(image) and text_rows(image) - 1 in counts, timeout)


def wait_for_genre_list(session, window, genres, timeout, png_name="genres-again.png"):
    """The screenshot once the genre list is back with that many rows."""
    return session.screenshot_when(
        window, session.path(png_name), f"{genres} genre rows",
        lambda image: not shows_station_header(image) and text_rows(image) == genres, timeout)


def icon_pixels(image, band):
    """How many coloured pixels stand at the start of a row: the stars and the test's images
    are coloured, text and list ground are grey, so 0 when the row carries no image."""
    x0 = LIST_INSIDE[0]
    top, bottom = band
    count = 0
    for y in range(top - 3, bottom + 3):
        for x in range(x0, x0 + ICON_PLACE):
            r, g, b = image.rgb[3 * (y * image.width + x):3 * (y * image.width + x) + 3]
            count += max(r, g, b) - min(r, g, b) > COLOURED
    return count


def press_toggle(session, window):
    session.click(window, *TOGGLE_BUTTON)


def alive(player, what):
    check(player.poll() is None, f"the player ended ({player.returncode}) {what}")


