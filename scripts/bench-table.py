#!/usr/bin/env python3
"""The speed and memory table of one `make bench` run.

scripts/run-bench.sh writes each benchmark program's results as JSON into one folder and then runs

    scripts/bench-table.py --build build --results DIR [--readme README.md]

which reads the figures of bench_frame from there, measures the game's own start-up and a ten-minute game
without drawing (they are the game's command line, not benchmark programs), and prints one Markdown table.
With --readme the table also replaces the one between the README's bench-table markers, so the README's
figures are always those of one run.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

BEGIN = "<!-- bench-table: written by scripts/bench-table.py from one `make bench` run -->"
END = "<!-- /bench-table -->"
STARTUP_RUNS = 5
NO_DRAW_RUNS = 3
NO_DRAW_SECONDS = 600


def load_benchmarks(results):
    """Every benchmark entry of every JSON file in the folder, by name."""
    found = {}
    for path in sorted(Path(results).glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError) as error:
            print(f"bench-table: {path} unreadable: {error}", file=sys.stderr)
            continue
        for entry in data.get("benchmarks", []):
            found[entry["name"]] = entry
    return found


def counter(benchmarks, prefix, key):
    for name, entry in benchmarks.items():
        if name == prefix or name.startswith(prefix + "/"):
            if key in entry:
                return float(entry[key])
    return None


def game_env():
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "dummy")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    return env


def startup_ms(game, data, scene):
    """Median --time-startup figure of a headless run opening `scene`."""
    figures = []
    for _ in range(STARTUP_RUNS):
        out = subprocess.run(
            [game, "--headless", "--frames", "1", "--time-startup", "--no-network", "--data-dir", data,
             "--scene", scene, "--param", "mode=Challenge"],
            capture_output=True, text=True, env=game_env(), check=False)
        for line in (out.stdout + out.stderr).splitlines():
            if line.startswith("startup: "):
                figures.append(float(line.split()[1]))
    return statistics.median(figures) if figures else None


def no_draw_game(game, data):
    """Median wall seconds, game seconds and peak resident set (kB) of a ten-minute game without drawing."""
    runs = []
    for _ in range(NO_DRAW_RUNS):
        report = Path(data) / "no-draw.json"
        start = time.monotonic()
        process = subprocess.Popen(
            [game, "--headless", "--autoplay", "--scene", "GamePlayScene", "--param", "mode=Challenge",
             "--seed", "7", "--seconds", str(NO_DRAW_SECONDS), "--no-draw", "--no-network", "--data-dir", data,
             "--report", str(report)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=game_env())
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        code = os.waitstatus_to_exitcode(status)
        if code != 0 or not report.exists():
            print(f"bench-table: the game without drawing failed ({code})", file=sys.stderr)
            continue
        seconds = float(json.loads(report.read_text())["game_seconds"])
        runs.append((wall, seconds, usage.ru_maxrss))
    if not runs:
        return None
    wall = statistics.median(r[0] for r in runs)
    seconds = statistics.median(r[1] for r in runs)
    return wall, seconds / wall, statistics.median(r[2] for r in runs)


def fmt(value, digits=2, unit=""):
    return "-" if value is None else f"{value:.{digits}f}{unit}"


def rows(benchmarks, game):
    table = []
    stress = "bench_game_frame"
    table.append(("stress frame 450 x 800: update_ms", fmt(counter(benchmarks, stress, "update_ms")), "< 1.5"))
    table.append(("stress frame 450 x 800: draw_ms", fmt(counter(benchmarks, stress, "draw_ms")), ""))
    table.append(("stress frame 450 x 800: frame_ms", fmt(counter(benchmarks, stress, "frame_ms")), "< 8"))
    table.append(("stress frame 450 x 800: allocs_per_frame",
                  fmt(counter(benchmarks, stress, "allocs_per_frame")), "0"))
    table.append(("stress frame: grid lines placed", fmt(counter(benchmarks, stress, "grid_lines"), 0), ""))
    for size, target in (("1080/1920", "< 8"), ("1440/2560", "< 16")):
        name = "bench_game_frame_large/" + size
        table.append((f"stress frame {size.replace('/', ' x ')}: frame_ms",
                      fmt(counter(benchmarks, name, "frame_ms")), target))
    renderers = "bench_game_renderers"
    table.append(("draw_ms, software renderer / OpenGL on llvmpipe",
                  f"{fmt(counter(benchmarks, renderers, 'draw_ms_software'))} / "
                  f"{fmt(counter(benchmarks, renderers, 'draw_ms_gl'))}", ""))
    walk = benchmarks.get("bench_frame_walk/iterations:1", {})
    stages = sorted({key[: -len("_allocs_per_frame")] for key in walk if key.endswith("_allocs_per_frame")})
    if stages:
        worst = max(stages, key=lambda s: float(walk[s + "_allocs_per_frame"]))
        allocating = sum(int(float(walk[s + "_frames_allocating"])) for s in stages)
        table.append((f"frame walk ({len(stages)} stages): largest allocs_per_frame",
                      f"{float(walk[worst + '_allocs_per_frame']):.2f} ({worst}; {allocating} frames "
                      f"allocating in all)", "0"))
    with tempfile.TemporaryDirectory() as data:
        table.append(("start-up to the first drawn frame, lobby (headless)",
                      fmt(startup_ms(game, data, "LobyScene"), 0, " ms"), ""))
        table.append(("start-up to the first drawn frame, play scene (headless)",
                      fmt(startup_ms(game, data, "GamePlayScene"), 0, " ms"), "<= 60 ms"))
        no_draw = no_draw_game(game, data)
    if no_draw is not None:
        wall, rate, peak_kb = no_draw
        table.append((f"{NO_DRAW_SECONDS // 60}-minute game with --no-draw", f"{wall:.2f} s", ""))
        table.append(("  game seconds per wall second", f"{rate:.0f}", ">= 500"))
        table.append(("  peak resident memory", f"{peak_kb / 1024:.0f} MB", "< 80 MB"))
    return table


def markdown(table):
    lines = ["| figure | this run | target |", "|---|---|---|"]
    lines += [f"| {name} | {value} | {target} |" for name, value, target in table]
    return "\n".join(lines)


def write_readme(path, text):
    readme = Path(path).read_text()
    begin = readme.find(BEGIN)
    end = readme.find(END)
    if begin < 0 or end < begin:
        print(f"bench-table: {path} has no bench-table markers", file=sys.stderr)
        return False
    Path(path).write_text(readme[: begin + len(BEGIN)] + "\n" + text + "\n" + readme[end:])
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--results", required=True, help="folder of the benchmark programs' JSON results")
    parser.add_argument("--readme", help="README whose bench table is replaced by this run's")
    args = parser.parse_args()
    game = str(Path(args.build) / "bin" / "prismvolley")
    if not os.access(game, os.X_OK):
        print(f"bench-table: no {game}", file=sys.stderr)
        return 2
    text = markdown(rows(load_benchmarks(args.results), game))
    print()
    print(text)
    if args.readme and not write_readme(args.readme, text):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
