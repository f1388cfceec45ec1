#!/usr/bin/python3
"""Cuts the interface's own Chinese characters out of the system's Simplified Chinese font.

The full font files are tens of megabytes, and opening them for a few dozen labels keeps
megabytes of their tables resident all day. The cut keeps the glyphs, layout and names of the
original under a family name of its own, so the desktop's copy still serves every other text.

usage: han_subset.py FAMILY OUTPUT_DIR REGULAR.ttc BOLD.ttc -- SOURCE...
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

SOURCE_FAMILY = "Noto Sans CJK SC"


def interface_text(paths):
    chars = set()
    for path in paths:
        with open(path, encoding="utf-8") as source:
            chars.update(c for c in source.read() if ord(c) > 0x7F)
    return "".join(sorted(chars))


def face_of(collection_path):
    for font in TTCollection(collection_path, lazy=True).fonts:
        if font["name"].getDebugName(1) == SOURCE_FAMILY:
            return font
    sys.exit(f"{collection_path} holds no {SOURCE_FAMILY}")


def rename(font, family):
    style = font["name"].getDebugName(2)
    names = {1: family, 3: f"{family}-{style}", 4: f"{family} {style}", 6: f"{family.replace(' ', '')}-{style}",
             16: family, 17: style}
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]
    if "CFF " in font:
        font["CFF "].cff.fontNames = [names[6]]


def main(argv):
    split = argv.index("--")
    family, output_dir, regular, bold = argv[1:split]
    text = interface_text(argv[split + 1:])
    options = subset.Options()
    options.name_IDs = ["*"]  # keeps the copyright and licence records with the glyphs
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True
    for weight, path in (("Regular", regular), ("Bold", bold)):
        font = face_of(path)
        cutter = subset.Subsetter(options)
        cutter.populate(text=text)
        cutter.subset(font)
        rename(font, family)
        font.recalcTimestamp = False  # the same sources give the same bytes
        font.save(f"{output_dir}/{family.replace(' ', '')}-{weight}.otf")


if __name__ == "__main__":
    main(sys.argv)
