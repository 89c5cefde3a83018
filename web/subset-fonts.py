#!/usr/bin/python3
"""Writes the fonts the web page bundles into --out, under the names the engine's web font table uses.

DejaVu Sans (Latin, Cyrillic, Greek, Arabic and the rest) and Garuda (Thai) are copied whole. The CJK faces
(11 MB in full) are cut down with fontTools to ASCII and Latin-1, the characters of the texts given with
--texts, the kana, CJK punctuation and full-width forms, and, for Korean, the 2,350 syllables of KS X 1001
that cover nearly every name a player types.
"""

import argparse
import logging
import pathlib
import shutil

from fontTools import subset

FONTS = "/usr/share/fonts/truetype"
WHOLE = {
    "latin.ttf": f"{FONTS}/dejavu/DejaVuSans.ttf",
    "thai.ttf": f"{FONTS}/tlwg/Garuda.ttf",
}
CUT = {
    "korean.ttf": (f"{FONTS}/nanum/NanumGothic.ttf", 0, True),
    "cjk.ttf": (f"{FONTS}/wqy/wqy-microhei.ttc", 0, False),
}


def common_hangul() -> str:
    """The Hangul syllables of KS X 1001 (rows 0xB0-0xC8 of EUC-KR)."""
    chars = []
    for lead in range(0xB0, 0xC9):
        for trail in range(0xA1, 0xFF):
            try:
                chars.append(bytes([lead, trail]).decode("euc-kr"))
            except UnicodeDecodeError:
                pass
    return "".join(chars)


def base_characters() -> str:
    ranges = [(0x20, 0x7E), (0xA0, 0xFF), (0x3000, 0x303F), (0x3040, 0x30FF), (0xFF00, 0xFFEF)]
    return "".join(chr(c) for first, last in ranges for c in range(first, last + 1))


def cut(source: str, number: int, text: str, target: pathlib.Path) -> None:
    options = subset.Options()
    options.font_number = number
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False  # phones draw these at high pixel densities
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    subset.save_font(font, str(target), options)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--texts", action="append", default=[], help="text file whose characters to keep")
    parser.add_argument("--out", required=True, help="folder to write the fonts into")
    args = parser.parse_args()
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops are no concern here
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    texts = "".join(pathlib.Path(t).read_text(encoding="utf-8") for t in args.texts)
    for name, source in WHOLE.items():
        shutil.copyfile(source, out / name)
    for name, (source, number, hangul) in CUT.items():
        keep = base_characters() + texts + (common_hangul() if hangul else "")
        cut(source, number, keep, out / name)


if __name__ == "__main__":
    main()
