#!/usr/bin/env python3
"""Writes pattern.csv (Challenge) and tam_pattern.csv (Time Attack): the designed difficulty curves."""
import sys


def row(enemies, bricks):
    enemies = max(0, min(7, enemies))
    bricks = max(0, min(7 - enemies, bricks))  # at most seven slots: never ask for more
    return enemies, bricks


def challenge(count=300):
    rows = []
    for n in range(1, count + 1):
        ramp = min(1.0, (n - 1) / 200.0)         # 0 at the start, 1 after 200 rows (20 minutes)
        k = (n - 1) % 12                          # position in a 12-row wave (72 s)
        bricks = round(0.5 + 4.0 * ramp + 1.5 * k / 11.0)
        enemies = 1 + (1 if n % 3 == 0 else 0) + (1 if ramp >= 0.5 and n % 5 == 0 else 0)
        if k == 11:                               # breather after each peak: a laser shower, few bricks
            enemies, bricks = 3, bricks - 3
        rows.append((n,) + row(enemies, bricks))
    # The first rows teach the game: one enemy alone, then a brick beside it.
    rows[0] = (1, 1, 0)
    rows[1] = (2, 1, 1)
    return rows


def time_attack(count=72):
    rows = []
    for n in range(1, count + 1):
        ramp = min(1.0, (n - 1) / 30.0)           # full density after 30 rows (150 s)
        k = (n - 1) % 6                           # position in a 6-row wave (30 s)
        bricks = round(1.5 + 3.0 * ramp + 1.0 * k / 5.0)
        enemies = (2 if n % 2 == 0 else 1) + (1 if ramp >= 0.6 and n % 3 == 0 else 0)
        if k == 5:
            enemies, bricks = 3, bricks - 2
        rows.append((n,) + row(enemies, bricks))
    return rows


def write(path, rows):
    with open(path, "w", newline="") as f:
        f.write("No,Enemies,Bricks\n")
        for r in rows:
            f.write("%d,%d,%d\n" % r)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    write(out + "/pattern.csv", challenge())
    write(out + "/tam_pattern.csv", time_attack())
