#!/usr/bin/python3
"""Draws the benchmarks' headline figures as PNG plots from their own result files: the newest
file of each benchmark in the results folder (each run of a benchmark writes one there), so a
plot shows one measured run and says which. A benchmark without a file is left out with a word;
a file that lacks a figure stops the script with the file's name and the figure's.

  first_sound_switch.png  bench/player_station_switch.py: first sound and switch beyond each
                          connection's first byte of audio, per player
  first_sound_engine.png  bench/sound_first_audio.py: first sound beyond icecast's first byte
                          of audio, per player
  drop_silence.png        bench/drop_recovery.py: the silence after each fault, per player
  long_play.png           bench/long_play.py: CPU and resident memory over a long play

Debian's python3 runs it, for the python3-matplotlib it needs.

usage: bench/plot.py [--results DIR] [--out DIR]  (PNGs into docs/bench/ unless told)
"""
import argparse
import glob
import json
import os
import statistics
import sys

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import FuncFormatter
except ImportError:
    sys.exit("plot: needs Debian's python3-matplotlib (scripts/install-deps bench) and /usr/bin/python3")

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GOAL_BEYOND_BYTE_MS = 40
CPU_WINDOW_S = 30           # the CPU curve is the share over each window, not each sample's tick
# One colour per player in every plot; our builds in blues and purples, mpv in oranges.
COLOURS = {
    "efirator-play": "#1f77b4", "efirator": "#1f77b4", "efirator.exe": "#9467bd",
    "mpv": "#ff7f0e", "mpv running": "#ff7f0e", "mpv launched": "#c8641a",
    "ffplay": "#2ca02c", "vlc": "#d62728",
}
OTHER_COLOUR = "#7f7f7f"


class MissingFigure(Exception):
    """A figure a plot needs that its result file lacks, by its path in the file."""


def field(value, *keys):
    """value[keys[0]][keys[1]]..., or MissingFigure naming the path that is not there."""
    for depth, key in enumerate(keys):
        present = key in value if isinstance(value, dict) else \
            isinstance(value, list) and isinstance(key, int) and -len(value) <= key < len(value)
        if not present:
            raise MissingFigure(".".join(map(str, keys[:depth + 1])))
        value = value[key]
    return value


def newest(folder, benchmark):
    files = sorted(glob.glob(os.path.join(folder, f"{benchmark}-*.json")))
    if not files:
        return None
    with open(files[-1]) as f:
        record = json.load(f)
    for key in ("benchmark", "written", "commit", "machine", "load_average", "options", "figures"):
        field(record, key)
    if record["benchmark"] != benchmark:
        raise MissingFigure(f"benchmark {benchmark} (the file is one of {record['benchmark']})")
    inside = os.path.commonpath([SOURCE_ROOT, os.path.abspath(files[-1])]) == SOURCE_ROOT
    record["_file"] = os.path.relpath(files[-1], SOURCE_ROOT) if inside else os.path.abspath(files[-1])
    return record


def colour(player):
    if player.startswith("exe, pulse"):
        return "#c5b0d5"
    return COLOURS.get(player, OTHER_COLOUR)


def save(figure, record, what, path):
    """Writes the picture with a footnote that says which run it was drawn from."""
    figure.text(0.01, 0.01, f"{what}; measured {record['written']} at {record['commit']}, "
                f"load average {record['load_average']} at the end\n{record['machine']}; "
                f"from {record['_file']}", fontsize=6.5, color="#555555")
    figure.tight_layout(rect=(0, 0.04, 1, 1))
    figure.savefig(path, dpi=110)
    plt.close(figure)


def bars_with_runs(axes, x, runs, player, width):
    """A bar at the median of the runs and a dot for each run."""
    axes.bar(x, statistics.median(runs), width, color=colour(player), label=player, alpha=0.85)
    axes.plot([x] * len(runs), runs, "o", color="black", markersize=2.5, zorder=3)


def first_sound_switch(record, out):
    figures = field(record, "figures")
    chain = statistics.median(field(figures, "chain_floor_s"))
    players = list(field(figures, "players"))
    fig, axes = plt.subplots(figsize=(8, 4.8))
    width = 0.8 / len(players)
    for part, what in enumerate(("first_sound", "switch")):
        for i, player in enumerate(players):
            # Beyond the connection's own first byte of audio, the measuring chain's floor out.
            runs = [(field(run, "beyond") - chain) * 1000 for run in field(figures, "players", player, what)]
            bars_with_runs(axes, part + (i - (len(players) - 1) / 2) * width, runs, player, width)
    axes.axhline(GOAL_BEYOND_BYTE_MS, color="#444444", linestyle="--", linewidth=1)
    axes.text(1.45, GOAL_BEYOND_BYTE_MS + 1, f"goal: {GOAL_BEYOND_BYTE_MS} ms", ha="right", fontsize=8)
    axes.set_xticks([0, 1], ["first sound (double-click)", "station switch"])
    axes.set_ylabel("beyond the first audio byte, ms\n(measuring chain's floor taken out)")
    axes.set_title("Whole player: sound beyond the stream's first byte of audio\n"
                   "(median bars, one dot per run; lower is better)")
    handles, labels = axes.get_legend_handles_labels()
    axes.legend(handles[:len(players)], labels[:len(players)], loc="upper left", fontsize=8)
    runs = len(field(figures, "players", players[0], "first_sound"))
    save(fig, record, f"bench/player_station_switch.py, {runs} alternated runs",
         os.path.join(out, "first_sound_switch.png"))


def first_sound_engine(record, out):
    figures = field(record, "figures")
    floor = statistics.median(field(figures, "floor_audio_s"))
    players = list(field(figures, "players"))
    fig, axes = plt.subplots(figsize=(6.5, 4.6))
    for i, player in enumerate(players):
        runs = [(t - floor) * 1000 for t in field(figures, "players", player, "first_sound_s")]
        bars_with_runs(axes, i, runs, player, 0.6)
        axes.text(i, max(runs) * 1.12, f"{statistics.median(runs):.0f} ms", ha="center", fontsize=8)
    axes.set_yscale("log")
    axes.set_ylim(10, axes.get_ylim()[1] * 2)  # room for the top label
    axes.yaxis.set_major_formatter(FuncFormatter(lambda value, _: f"{value:g}"))
    axes.set_xticks(range(len(players)), players)
    axes.set_ylabel("first sound beyond icecast's first audio byte, ms (log)")
    axes.set_title("Engine alone: launch to first sound, less the network floor\n"
                   f"(floor {floor * 1000:.0f} ms; median bars, one dot per run)")
    axes.legend(loc="upper left", fontsize=8)
    runs = len(field(figures, "players", players[0], "first_sound_s"))
    save(fig, record, f"bench/sound_first_audio.py, {runs} alternated runs",
         os.path.join(out, "first_sound_engine.png"))


def drop_silence(record, out):
    figures = field(record, "figures")
    players, faults = field(figures, "players"), field(figures, "faults")
    by_pair = {(field(r, "player"), field(r, "fault")): field(r, "runs") for r in field(figures, "results")}
    fig, axes = plt.subplots(figsize=(9, 4.8))
    width = 0.8 / len(players)
    for i, player in enumerate(players):
        for j, fault in enumerate(faults):
            if (player, fault) not in by_pair:
                raise MissingFigure(f"results of {player} for {fault}")
            runs = by_pair[(player, fault)]
            silent = statistics.median(field(r, "silent") for r in runs)
            stopped = sum(1 for r in runs if field(r, "stopped")) * 2 > len(runs)
            never = all(r.get("never") for r in runs)
            x = j + (i - (len(players) - 1) / 2) * width
            axes.bar(x, silent, width, color=colour(player), alpha=0.85, hatch="//" if stopped else None,
                     edgecolor="white" if stopped else None, label=player if j == 0 else None)
            axes.text(x, silent + 0.2, "no sound" if never else "stops" if stopped else f"{silent:.2f}", ha="center", va="bottom",
                      fontsize=6.5, rotation=90)
    axes.set_xticks(range(len(faults)), faults)
    axes.set_xlabel("fault of the connection")
    axes.set_ylabel("silence heard after the fault, s")
    axes.set_ylim(0, axes.get_ylim()[1] * 1.15)
    axes.set_title("A dropped connection: silence after each fault\n"
                   "(hatched: the player stopped for good, silent to the end of the run)")
    axes.legend(loc="upper left", fontsize=8, ncol=len(players))
    options = field(record, "options")
    save(fig, record, f"bench/drop_recovery.py, {field(options, 'runs')} run(s) per player and fault, "
             f"{field(options, 'after'):g} s heard after the fault",
         os.path.join(out, "drop_silence.png"))


def cpu_curve(samples, window):
    """(minutes, CPU % of a core) over windows of the given seconds, from cumulative CPU seconds."""
    times, shares, start = [], [], samples[0]
    for sample in samples[1:]:
        if sample[0] - start[0] >= window:
            times.append(sample[0] / 60)
            shares.append((sample[1] - start[1]) / (sample[0] - start[0]) * 100)
            start = sample
    return times, shares


def long_play(record, out):
    figures = field(record, "figures")
    players = field(figures, "players")
    fig, (cpu, memory) = plt.subplots(2, 1, figsize=(8, 6.4), sharex=True)
    length = max(field(figures, "players", p, -1, 0) for p in players)
    window = min(CPU_WINDOW_S, length / 10)  # a short play still draws a curve
    for player in players:
        samples = field(figures, "players", player)
        if len(samples) < 2 or any(not isinstance(s, list) or len(s) != 3 for s in samples):
            raise MissingFigure(f"players.{player} as samples of (seconds, cpu_s, rss_mb)")
        times, shares = cpu_curve(samples, window)
        cpu.plot(times, shares, color=colour(player), label=player, marker=".", markersize=3)
        memory.plot([s[0] / 60 for s in samples], [s[2] for s in samples], color=colour(player), label=player)
    cpu.set_ylabel(f"CPU, % of a core\n(over each {window:g} s)")
    cpu.set_ylim(0, cpu.get_ylim()[1] * 1.3)  # room for the legend above the curves
    cpu.set_title("A long play: CPU and resident memory, all players at once on one stream")
    cpu.legend(loc="upper left", fontsize=8, ncol=len(players))
    memory.set_ylabel("resident memory (VmRSS), MB")
    memory.set_xlabel("minutes since launch")
    memory.set_ylim(bottom=0)
    options = field(record, "options")
    save(fig, record, f"bench/long_play.py, {field(options, 'minutes'):g} min, "
             f"sampled every {field(options, 'interval'):g} s",
         os.path.join(out, "long_play.png"))


PLOTS = (("player_station_switch", first_sound_switch), ("sound_first_audio", first_sound_engine),
         ("drop_recovery", drop_silence), ("long_play", long_play))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--results", default=os.path.join(SOURCE_ROOT, "bench", "results"))
    parser.add_argument("--out", default=os.path.join(SOURCE_ROOT, "docs", "bench"))
    options = parser.parse_args()
    records = []
    for benchmark, draw in PLOTS:
        try:
            records.append((benchmark, draw, newest(options.results, benchmark)))
        except (MissingFigure, ValueError) as error:
            sys.exit(f"plot: newest result of {benchmark} in {options.results}: no {error}")
    if not any(record for _, _, record in records):
        sys.exit(f"plot: no result files in {options.results}: run the benchmarks first (bench/README.md)")
    os.makedirs(options.out, exist_ok=True)
    for benchmark, draw, record in records:
        if record is None:
            print(f"plot: no result of bench/{benchmark}.py in {options.results}; its plot is left as it was")
            continue
        try:
            draw(record, options.out)
        except MissingFigure as error:
            sys.exit(f"plot: {record['_file']}: no {error}")
        print(f"plot: {benchmark} from {record['_file']}")


if __name__ == "__main__":
    main()
