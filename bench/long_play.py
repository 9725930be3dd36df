#!/usr/bin/env python3
"""CPU and memory over a long play: efirator-play, mpv and ffplay play one local icecast2 MP3
stream at the same time, on the null sink of a private PulseAudio server, and every few seconds
each one's CPU time so far (user + system, all threads) and resident memory (VmRSS) are read
from /proc. Playing at once, they share whatever else the machine does at each moment, so their
curves compare; a player that ends before the time is up fails the run.

Prints each player's CPU share over the play from 10 s in, and its resident memory then, at the
end and at its highest, and writes every sample to the run's result file. Everything it
starts, it ends by PID.

usage: long_play.py EFIRATOR_PLAY [--minutes M] [--interval S] [--results DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from bench_common import Processes, add_results_option, fail, write_results  # noqa: E402
from sound_first_audio import start_tone_station  # noqa: E402

SETTLE = 10   # seconds of the start left out of the printed CPU share


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_megabytes(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    fail(f"no VmRSS in /proc/{pid}/status")


def sample(players, started):
    """One sample of every player, as (seconds since the start, CPU seconds, resident MB)."""
    now = time.monotonic() - started
    taken = {}
    for name, process in players.items():
        if process.poll() is not None:
            fail(f"{name} ended {now:.0f} s into the play (status {process.returncode})")
        taken[name] = (round(now, 2), cpu_seconds(process.pid), round(resident_megabytes(process.pid), 2))
    return taken


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("efirator_play")
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--interval", type=float, default=2, help="seconds between samples")
    add_results_option(parser)
    options = parser.parse_args()
    for tool in ("pulseaudio", "icecast2", "ffmpeg", "mpv", "ffplay"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed (scripts/install-deps installs it)")
    if not os.access(options.efirator_play, os.X_OK):
        fail(f"{options.efirator_play} is not an executable: build the efirator-play target first")

    folder = tempfile.mkdtemp(prefix="efirator-long-")
    processes = Processes()
    try:
        env, _, url = start_tone_station(processes, folder)

        commands = {
            "efirator-play": [options.efirator_play, url],
            "mpv": ["mpv", "--no-video", "--no-config", url],
            "ffplay": ["ffplay", "-nodisp", "-loglevel", "quiet", url],
        }
        started = time.monotonic()
        players = {name: processes.start(argv, env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                   for name, argv in commands.items()}
        samples = {name: [] for name in players}
        end = started + options.minutes * 60
        while True:
            time.sleep(min(options.interval, max(0.0, end - time.monotonic())))
            for name, taken in sample(players, started).items():
                samples[name].append(taken)
            if time.monotonic() >= end:
                break

        print(f"{len(players)} players at once on one stream for {options.minutes:g} min, "
              f"sampled every {options.interval:g} s")
        print(f"from {SETTLE} s in:{'CPU % of a core':>17}{'RSS MB then':>13}{'at end':>9}{'highest':>9}")
        for name, taken in samples.items():
            # From SETTLE on, so that the start's own cost is left out of the share.
            (t0, c0, m0) = next((s for s in taken if s[0] >= SETTLE), taken[0])
            (t1, c1, m1) = taken[-1]
            share = (c1 - c0) / (t1 - t0) * 100
            print(f"{name:<15}{share:>17.2f}{m0:>17.1f}{m1:>9.1f}{max(m for _, _, m in taken):>9.1f}")
        write_results(options.results, "long_play", options, {
            "sample_fields": ["seconds", "cpu_s", "rss_mb"], "players": samples})
    finally:
        processes.end_all()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
