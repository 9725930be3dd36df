#!/usr/bin/env python3
"""The shipped player's window under Xvfb: title, client size, size hints, no maximise, the
genre rows, the view toggle, the close box; with the shipped data, without the genre file and
icons, and with genres but no icons."""
import os

from harness import (SHIPPED_FILES, WINDOW_TITLE, check, run_test, save_for_docs, scaled,
                     wait_for_value)
from player_views import (BELOW_HEADER, DARK, HEADER, LIST_BOX, LIST_INSIDE, SHOT_TIMEOUT,
                          TOGGLE_BUTTON, close_and_expect_exit, text_start, wait_for_genre_rows)

CLIENT_SIZE = scaled(400, 500)
MIN_SIZE, MAX_SIZE = scaled(400, 235), scaled(400, 730)
CLOSE_LIMIT = 2.0                   # seconds from the close box to the end of the process
SETTLE_TIMEOUT = 2                  # seconds for the window's settings after it is mapped

MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_ALL, MWM_FUNC_MAXIMIZE = 1, 0x10
MWM_DECOR_ALL, MWM_DECOR_MAXIMIZE = 1, 0x40


def offers_maximise(motif):
    """Whether _MOTIF_WM_HINTS leaves the window manager free to offer maximising. The ALL bits
    invert the meaning of the other bits; a missing field means everything is allowed."""
    if motif is None:
        return True
    flags, functions, decorations = motif

    def allowed(has_field, value, all_bit, bit):
        if not flags & has_field:
            return True
        return bool(value & bit) != bool(value & all_bit)

    return (allowed(MWM_HINTS_FUNCTIONS, functions, MWM_FUNC_ALL, MWM_FUNC_MAXIMIZE)
            or allowed(MWM_HINTS_DECORATIONS, decorations, MWM_DECOR_ALL, MWM_DECOR_MAXIMIZE))


def rows_with_icons(shot):
    """How many text rows of the genre list have something drawn left of their text: the star.
    The anti-aliased edge of the first letter is left out."""
    x0 = LIST_INSIDE[0]
    return sum(shot.shaded_pixels((x0, top, max(x0, text_start(shot, (top, bottom)) - 3), bottom)) > 0
               for top, bottom in shot.dark_bands(LIST_INSIDE, DARK))


def start_and_check_window(session, args, label, files):
    runtime = session.make_runtime_folder(args.data, files, name=label)
    player = session.start_player(args.binary, runtime)
    window = session.find_window(player)
    # The window is mapped before the program has set its bounds, so give it a moment.
    wait_for_value(f"the window title ({label})", lambda: session.title(window), WINDOW_TITLE,
                   SETTLE_TIMEOUT)
    wait_for_value(f"the client size ({label})", lambda: session.client_size(window),
                   CLIENT_SIZE, SETTLE_TIMEOUT)
    # Wine keeps a resizable window's bounds to itself (its own sizing loop enforces them, as
    # the Win32 window tests show with a real drag) and gives X no size hints.
    if session.wine_prefix is None:
        wait_for_value(f"the size hints ({label})", lambda: session.size_hints(window),
                       {"minimum": MIN_SIZE, "maximum": MAX_SIZE}, SETTLE_TIMEOUT)
    wait_for_value(f"whether the window offers maximising ({label})",
                   lambda: offers_maximise(session.motif_hints(window)), False, SETTLE_TIMEOUT)
    return player, window


def check_toggle_and_close(session, window, player, genre_view, label):
    """The button shows the empty station list with its header, a second press and the focus
    taken back to the list bring the genre view back unchanged, and the close box ends the player
    at once with status 0."""
    session.click(window, *TOGGLE_BUTTON)
    session.screenshot_when(
        window, session.path(f"{label}-stations.png"),
        f"the station list's header to replace the genre list ({label})",
        lambda shot: shot.differs_from(genre_view, HEADER)
        and not shot.dark_bands(BELOW_HEADER, DARK), SHOT_TIMEOUT)
    session.click(window, *TOGGLE_BUTTON)
    # The clicks left the keyboard focus on the button; Shift+Tab takes it back to the genre list,
    # which had it at start and shows its current row while it has it.
    session.x_command(["xdotool", "key", "shift+Tab"])
    session.screenshot_when(
        window, session.path(f"{label}-genres-again.png"),
        f"the genre list to come back as it was ({label})",
        lambda shot: not shot.differs_from(genre_view, LIST_BOX), SHOT_TIMEOUT)
    close_and_expect_exit(session, window, player, CLOSE_LIMIT, label)


def body(session, args):
    session.start_display()
    with open(os.path.join(args.data, "стили.txt"), "rb") as f:
        genre_count = len(f.read().splitlines())

    # Nothing in the working directory: an empty genre list, and the rest as usual.
    player, window = start_and_check_window(session, args, "empty", ())
    empty = session.screenshot_when(
        window, session.path("empty.png"), "the empty genre list to be painted",
        lambda shot: not shot.dark_bands(LIST_INSIDE, DARK), SHOT_TIMEOUT)
    check_toggle_and_close(session, window, player, empty, "empty")

    # The shipped data: one row per genre, each with its star.
    player, window = start_and_check_window(session, args, "shipped", SHIPPED_FILES)
    shipped, _ = wait_for_genre_rows(session, window, genre_count, "screenshot.png")
    check(shipped.differs_from(empty, LIST_INSIDE), "the genre list looks like the empty one")
    check(rows_with_icons(shipped) == genre_count, "not every genre row shows its star")
    save_for_docs(session.path("screenshot.png"), "screenshot.png")
    check_toggle_and_close(session, window, player, shipped, "shipped")

    # Genres without icon files: the same rows, with no pictures beside them.
    player, window = start_and_check_window(session, args, "no-icons", ("стили.txt",))
    bare, _ = wait_for_genre_rows(session, window, genre_count, "no-icons.png")
    check(rows_with_icons(bare) == 0, "rows show an icon although no icon file exists")
    check_toggle_and_close(session, window, player, bare, "no-icons")


if __name__ == "__main__":
    run_test("window", body)
