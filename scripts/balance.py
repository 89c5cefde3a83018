#!/usr/bin/env python3
"""Balance report: plays many seeds of each mode headless, with the autoplay and with a bar that stands still,
and writes a table of the figures (median and spread) and a plot of score against time.

    scripts/balance.py [--build build] [--seeds 50] [--seconds 1200] [--out build/balance]

Every game runs without drawing; the same seeds give the same report. The continue offer is declined, so a
game ends at its first end (the line, or the clock in Time Attack)."""

import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile

MODES = ["Challenge", "Time Attack"]
PLAYERS = {"autoplay": ["--autoplay"], "still bar": []}


def run_game(build, mode, seed, seconds, extra):
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report.json")
        command = [os.path.join(build, "bin", "prismvolley"), "--headless", "--no-draw", "--scene", "GamePlayScene",
                   "--param", f"mode={mode}",
                   "--seed", str(seed), "--seconds", str(seconds), "--continue", "decline", "--report", report,
                   "--data-dir", os.path.join(folder, "data")] + extra
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(report, encoding="utf-8") as f:
            return json.load(f)


def peak_memory_mb(build, seconds):
    """Peak resident memory of one autoplay Challenge game, from GNU time's maximum resident set size."""
    with tempfile.TemporaryDirectory() as folder:
        command = ["/usr/bin/time", "-f", "%M", os.path.join(build, "bin", "prismvolley"), "--headless",
                   "--scene", "GamePlayScene",
                   "--autoplay", "--param", "mode=Challenge", "--seed", "7", "--seconds", str(seconds),
                   "--continue", "decline", "--data-dir", os.path.join(folder, "data")]
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        return int(done.stderr.strip().splitlines()[-1]) / 1024.0


def spread(values):
    values = sorted(values)
    if not values:
        return "-"
    def at(q):
        return values[min(len(values) - 1, int(q * (len(values) - 1) + 0.5))]
    return f"{statistics.median(values):.0f} ({at(0.1):.0f} - {at(0.9):.0f})"


FIGURES = [
    ("survival (s)", lambda r: r["game_seconds"]),
    ("score", lambda r: r["score"] if isinstance(r["score"], int) else float("inf")),
    ("rows reached", lambda r: r["rows_spawned"]),
    ("lasers in flight (max)", lambda r: r["max_lasers_in_flight"]),
    ("bar contacts", lambda r: r["laser_bar_contacts"]),
    ("items caught", lambda r: r.get("items_caught", 0)),
    ("turrets fired", lambda r: r.get("turret_beams", 0)),
]


def table(results, seconds):
    lines = ["| mode | player | games ended | " + " | ".join(name for name, _ in FIGURES) + " |",
             "|---" * (3 + len(FIGURES)) + "|"]
    for mode in MODES:
        for player in PLAYERS:
            runs = results[(mode, player)]
            ended = sum(1 for r in runs if r.get("state", "game_over" if r.get("game_over") else "playing")
                        == "game_over")
            cells = [spread([get(r) for r in runs]) for _, get in FIGURES]
            lines.append(f"| {mode} | {player} | {ended} of {len(runs)} | " + " | ".join(cells) + " |")
    lines.append("")
    lines.append(f"Median (10th - 90th percentile) over the seeds; a game that has not ended after {seconds} s of "
                 "game time stops there.")
    return "\n".join(lines)


def timeline_band(runs):
    """Per sample time: median, 10th and 90th percentile of the score among the games still running."""
    by_time = {}
    for r in runs:
        for t, score in r.get("score_timeline", []):
            by_time.setdefault(t, []).append(score)
    rows = []
    for t in sorted(by_time):
        values = sorted(by_time[t])
        rows.append((t, statistics.median(values), values[int(0.1 * (len(values) - 1))],
                     values[int(0.9 * (len(values) - 1) + 0.5)], len(values)))
    return rows


def plot(results, out):
    data_files = []
    for mode in MODES:
        for player in PLAYERS:
            path = os.path.join(out, f"timeline-{mode.replace(' ', '_')}-{player.replace(' ', '_')}.dat")
            with open(path, "w", encoding="utf-8") as f:
                for t, median, low, high, count in timeline_band(results[(mode, player)]):
                    f.write(f"{t} {median} {low} {high} {count}\n")
            data_files.append((mode, player, path))
    script = [
        "set terminal pngcairo size 1100,650 font 'DejaVu Sans,11'",
        f"set output '{os.path.join(out, 'balance.png')}'",
        "set title 'Score against game time (median, 10th to 90th percentile of the games still running)'",
        "set xlabel 'game seconds'", "set ylabel 'score'", "set key left top", "set grid",
    ]
    colours = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"]
    parts = []
    for (mode, player, path), colour in zip(data_files, colours):
        parts.append(f"'{path}' using 1:3:4 with filledcurves lc rgb '{colour}' fs transparent solid 0.15 "
                     "notitle")
        parts.append(f"'{path}' using 1:2 with lines lw 2 lc rgb '{colour}' title '{mode}, {player}'")
    script.append("plot " + ", ".join(parts))
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--seeds", type=int, default=50)
    parser.add_argument("--seconds", type=float, default=1200.0)
    parser.add_argument("--out", default=None)
    parser.add_argument("--memory-seconds", type=float, default=600.0)
    args = parser.parse_args()
    out = args.out or os.path.join(args.build, "balance")
    os.makedirs(out, exist_ok=True)

    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for mode in MODES:
            for player, extra in PLAYERS.items():
                for seed in range(1, args.seeds + 1):
                    jobs[pool.submit(run_game, args.build, mode, seed, args.seconds, extra)] = (mode, player)
        results = {key: [] for key in jobs.values()}
        for future in concurrent.futures.as_completed(jobs):
            results[jobs[future]].append(future.result())

    report = ["# Balance report", "", table(results, args.seconds), ""]
    report.append(f"Peak resident memory of a {args.memory_seconds:.0f} s autoplay Challenge game without drawing: "
                  f"{peak_memory_mb(args.build, args.memory_seconds):.1f} MB.")
    text = "\n".join(report) + "\n"
    with open(os.path.join(out, "balance.md"), "w", encoding="utf-8") as f:
        f.write(text)
    plot(results, out)
    sys.stdout.write(text)
    sys.stdout.write(f"\nwritten: {os.path.join(out, 'balance.md')}, {os.path.join(out, 'balance.png')}\n")


if __name__ == "__main__":
    main()
