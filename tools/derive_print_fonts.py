#!/usr/bin/env python3
"""Derives the two fonts the program prints with from the installed IPAex fonts.

    derive_print_fonts.py OUT_DIR GOTHIC_TTF MINCHO_TTF COPYRIGHT_FILE

Writes into OUT_DIR:
  hoseikyu-gothic.ttf   family "Hoseikyu Gothic", PostScript name HoseikyuGothic
  hoseikyu-mincho.ttf   family "Hoseikyu Mincho", PostScript name HoseikyuMincho
  LICENSE.txt           the font licence, taken from COPYRIGHT_FILE
  README.txt            what was changed, and how to go back to the originals

Why: the source fonts map a CJK radical (U+2E80 to U+2FDF) and its ideograph
to one glyph, and Qt writes the text layer of a PDF from the character map, so
a statement's 山 reads back as the radical ⼭.  The derived fonts leave the
radicals out of their character maps; every glyph stays.

The font licence forbids a derived font to use or contain the original's
name as its font, program or file name, so every family, full, unique and
PostScript name is replaced and no output file carries the original's name.
"""

import os
import sys
from pathlib import Path

from fontTools.ttLib import TTFont

RADICALS = range(0x2E80, 0x2FE0)  # CJK Radicals Supplement and Kangxi Radicals

FACES = [
    # (output file, family, PostScript name)
    ("hoseikyu-gothic.ttf", "Hoseikyu Gothic", "HoseikyuGothic"),
    ("hoseikyu-mincho.ttf", "Hoseikyu Mincho", "HoseikyuMincho"),
]

# Name records that name the font: family, subfamily, unique id, full name,
# PostScript name, typographic family and subfamily, compatible full name,
# CID findfont name, WWS family and subfamily.
NAMING_IDS = {1, 2, 3, 4, 6, 16, 17, 18, 20, 21, 22}


def derive(source: Path, target: Path, family: str, postscript: str) -> tuple[str, int]:
    font = TTFont(str(source), recalcTimestamp=False)
    name = font["name"]
    original = name.getDebugName(4) or source.name
    version = (name.getDebugName(5) or "").strip()

    dropped = 0
    for table in font["cmap"].tables:
        if not hasattr(table, "cmap") or not table.cmap:
            continue
        radicals = [c for c in table.cmap if c in RADICALS]
        for code in radicals:
            del table.cmap[code]
        dropped += len(radicals)

    name.names = [r for r in name.names if r.nameID not in NAMING_IDS]
    for platform in ((1, 0, 0), (3, 1, 0x409)):
        name.setName(family, 1, *platform)
        name.setName("Regular", 2, *platform)
        name.setName(f"{postscript} {version}".strip(), 3, *platform)
        name.setName(family, 4, *platform)
        name.setName(postscript, 6, *platform)
        name.setName(f"Derived for hoseikyu's printing: {original} {version} with the "
                     "radical code points U+2E80-U+2FDF left out of its character map.",
                     10, *platform)
    font.save(str(target))
    return f"{original} {version}", dropped


def licence_text(copyright_file: Path) -> str:
    """The IPA licence stanza of a Debian copyright file, as plain text."""
    lines = copyright_file.read_text(encoding="utf-8").splitlines()
    try:
        start = next(i for i, line in enumerate(lines)
                     if line.startswith("License:") and "IPA" in line
                     and i + 1 < len(lines) and lines[i + 1].startswith(" "))
    except StopIteration:
        raise SystemExit(f"{copyright_file}: no IPA font licence text found")
    body = []
    for line in lines[start + 1:]:
        if not line.startswith(" "):
            break
        body.append("" if line.strip() == "." else line[1:])
    return "\n".join(body).rstrip() + "\n"


def main(argv: list[str]) -> int:
    if len(argv) != 5:
        print("usage: derive_print_fonts.py OUT_DIR GOTHIC_TTF MINCHO_TTF COPYRIGHT_FILE",
              file=sys.stderr)
        return 2
    out = Path(argv[1])
    sources = [Path(argv[2]), Path(argv[3])]
    out.mkdir(parents=True, exist_ok=True)

    # Everything is written under temporary names and renamed at the end, so
    # a failed run leaves no half-made file that a build would take as done.
    licence = licence_text(Path(argv[4]))
    origins = []
    finished = []
    for source, (file_name, family, postscript) in zip(sources, FACES):
        origin, dropped = derive(source, out / (file_name + ".part"), family, postscript)
        finished.append(file_name)
        if dropped == 0:
            print(f"{source}: no radical code points found; is it the right font?",
                  file=sys.stderr)
        origins.append(f"  {file_name} ({family}): from {origin}, "
                       f"{dropped} character map entries left out")

    (out / "LICENSE.txt.part").write_text(licence, encoding="utf-8")
    (out / "README.txt.part").write_text(
        "Fonts used by hoseikyu for its printed documents\n\n"
        + "\n".join(origins) + "\n\n"
        "These are derived programs of the IPAex fonts, licensed under the IPA\n"
        "Font License Agreement v1.0 (LICENSE.txt beside this file).  The only\n"
        "changes: the CJK radical code points U+2E80-U+2FDF were removed from\n"
        "the character maps (the glyphs are all kept, reached through their\n"
        "ideographs), and the fonts were renamed as the licence requires.\n\n"
        "To use the original fonts instead, delete this folder and install the\n"
        "IPAex fonts (Debian: apt-get install fonts-ipaexfont); the program then\n"
        "prints with the installed fonts.\n",
        encoding="utf-8")
    for file_name in finished + ["LICENSE.txt", "README.txt"]:
        os.replace(out / (file_name + ".part"), out / file_name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
