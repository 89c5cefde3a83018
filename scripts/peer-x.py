#!/usr/bin/python3
"""X helpers for scripts/compare-peer.sh, on the display in $DISPLAY (Debian's python3-xlib):

  peer-x.py first-paint COMMAND...   starts COMMAND and prints the milliseconds from its exec to the first
                                     pixel it paints on the (black) screen, then leaves it running and
                                     prints its process id on a second line
  peer-x.py click X Y                a click of the first button at a screen point (XTest)
  peer-x.py key NAME                 a press and release of a key (an X keysym name: Escape, Left, ...)
  peer-x.py drive SECONDS            holds Left and Right in turn and taps space now and then (a paddle
                                     that keeps moving and a ball that is launched again when lost)
"""

import subprocess
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import xtest


def first_paint(command):
    d = display.Display()
    root = d.screen().root
    geometry = root.get_geometry()
    width, height = geometry.width, geometry.height
    # Every sixth row: any mark a first frame makes (a line of text) crosses one of them.
    rows = list(range(0, height, 6))
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = start + 20.0
    while time.monotonic() < deadline:
        for y in rows:
            strip = root.get_image(0, y, width, 1, X.ZPixmap, 0xFFFFFFFF).data
            if strip.strip(b"\x00"):
                print(round((time.monotonic() - start) * 1000.0))
                print(process.pid)
                return 0
        if process.poll() is not None:
            break
    print("-1")
    print(process.pid)
    return 1


def click(x, y):
    d = display.Display()
    xtest.fake_input(d, X.MotionNotify, x=x, y=y)
    d.sync()
    time.sleep(0.05)
    xtest.fake_input(d, X.ButtonPress, 1)
    d.sync()
    time.sleep(0.05)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


def key(name):
    d = display.Display()
    code = d.keysym_to_keycode(XK.string_to_keysym(name))
    xtest.fake_input(d, X.KeyPress, code)
    d.sync()
    time.sleep(0.05)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def drive(seconds):
    d = display.Display()
    codes = [d.keysym_to_keycode(XK.string_to_keysym(k)) for k in ("Left", "Right", "space")]
    end = time.monotonic() + seconds
    side = 0
    while time.monotonic() < end:
        xtest.fake_input(d, X.KeyPress, codes[side])
        d.sync()
        time.sleep(0.35)
        xtest.fake_input(d, X.KeyRelease, codes[side])
        xtest.fake_input(d, X.KeyPress, codes[2])
        xtest.fake_input(d, X.KeyRelease, codes[2])
        d.sync()
        side = 1 - side
    return 0


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    what = argv[1]
    if what == "first-paint" and len(argv) > 2:
        return first_paint(argv[2:])
    if what == "click" and len(argv) == 4:
        click(int(argv[2]), int(argv[3]))
        return 0
    if what == "key" and len(argv) == 3:
        key(argv[2])
        return 0
    if what == "drive" and len(argv) == 3:
        return drive(float(argv[2]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
