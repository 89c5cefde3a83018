#!/usr/bin/env python3
"""Writes stages.csv: the thirty stages of the stage mode, in six chapters of five.

Each stage is a finite list of rows in the pattern layout (No, Enemies, Bricks) with its own row interval.
A brick's hit count is its row's No; enemies are the only source of lasers, so every row that should be
answerable holds one. A stage is cleared when its last row has spawned and nothing is left, so the last row
of each stage is its climax, and the fifth stage of each chapter ends on a wall (a row of six bricks, five
in the last two chapters, whose rows are harder). Rows whose No is a multiple of 10 make about one brick in five a tenth as hard.
"""
import random
import sys

# (title, first interval, last interval, first rows, last rows) of each chapter.
CHAPTERS = [
    ("First Light", 6.0, 5.6, 5, 7),
    ("Walls", 5.6, 5.2, 7, 9),
    ("Swarm", 5.2, 4.8, 8, 10),
    ("Fortress", 5.0, 4.6, 9, 11),
    ("Rush", 4.2, 3.8, 11, 12),
    ("Finale", 4.1, 3.8, 12, 15),
]


def clamp_row(enemies, bricks):
    enemies = max(0, min(7, enemies))
    return enemies, max(0, min(7 - enemies, bricks))


def lerp(a, b, t):
    return a + (b - a) * t


def rows_of(chapter, place, rng):
    """The rows of the stage at `place` (0 to 4) of a chapter (0 to 5)."""
    _, _, _, first_rows, last_rows = CHAPTERS[chapter]
    t = place / 4.0
    count = round(lerp(first_rows, last_rows, t))
    stage = chapter * 5 + place + 1
    # Hits of the first row: 1 at stage 1, about 16 at stage 10, 50 at stage 20, 100 at stage 30; the rows
    # after it grow harder still.
    base = max(1, round(0.08 * stage * stage + 0.9 * stage) - 1)
    growth = 0.4 + 0.2 * chapter
    rows = []
    for k in range(count):
        number = base + round(k * growth)
        if chapter == 0:
            enemies = 1 + (1 if k % 3 == 2 else 0)
            bricks = min(1 + k // 2, 3)
        elif chapter == 1:                          # walls: brick rows broken by single enemies
            enemies = 1 + (1 if k % 4 == 3 else 0)
            bricks = 2 + (k % 3) + (1 if place >= 3 else 0)
        elif chapter == 2:                          # swarm: laser showers, light bricks
            enemies = 2 + (1 if k % 2 == 1 else 0) + (1 if place >= 3 and k % 3 == 0 else 0)
            bricks = 1 + (k % 2) + (1 if place >= 2 else 0)
        elif chapter == 3:                          # fortress: few enemies behind many tough bricks
            enemies = 1 + (1 if k % 3 == 0 else 0)
            bricks = 3 + (k % 2) + (1 if place >= 2 else 0)
        elif chapter == 4:                          # rush: fast rows of everything
            enemies = 1 + (1 if k % 2 == 1 else 0)
            bricks = 2 + (k % 3) + (1 if place >= 2 else 0)
        else:                                       # finale: dense and tough
            enemies = 2 if place < 3 or k % 2 == 0 else 1
            bricks = 3 + (k % 2)
        # A little variety, the same every time the table is written.
        bricks += rng.choice((-1, 0, 0, 1)) if k > 0 else 0
        if k == 0:                                  # every stage opens with an enemy and little else
            enemies, bricks = max(enemies, 1), min(bricks, 2)
        rows.append([number] + list(clamp_row(enemies, bricks)))
    if place == 4:                                  # the chapter's last stage ends on a wall
        wall = (rows[-1][0] // 10 + 1) * 10         # a multiple of 10: one brick in five is a tenth
        rows.append([wall, 1, 6 if chapter < 4 else 5])
    return rows


def stages():
    rng = random.Random(30)
    out = []
    for chapter, (_, first, last, _, _) in enumerate(CHAPTERS):
        for place in range(5):
            interval = round(lerp(first, last, place / 4.0), 2)
            out.append((chapter * 5 + place + 1, interval, rows_of(chapter, place, rng)))
    return out


def write(path):
    with open(path, "w", newline="") as f:
        f.write("Stage,Interval,No,Enemies,Bricks\n")
        for number, interval, rows in stages():
            for no, enemies, bricks in rows:
                f.write("%d,%s,%d,%d,%d\n" % (number, ("%.2f" % interval).rstrip("0").rstrip("."), no,
                                              enemies, bricks))


if __name__ == "__main__":
    write((sys.argv[1] if len(sys.argv) > 1 else ".") + "/stages.csv")
