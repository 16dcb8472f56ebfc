#!/usr/bin/env python3
"""Stands in for the six signature typefaces with freely licensed fonts of Debian's packages.

Each stand-in is one face of an installed font, written anew with fontTools under the typeface's
Chinese family name (the Windows and Macintosh simplified-Chinese name records, as the real
typefaces carry it) and an English family name of its own (the English records), so that the font
system finds it by the Chinese name only as the localised name it is. Beside the fonts goes a
fonts.conf that lists their folder alone, with a cache folder of its own, for FONTCONFIG_FILE.

    python3 typeface_fixture.py FOLDER    writes FOLDER/fonts/*, FOLDER/fonts.conf and FOLDER/cache,
                                          and prints the list of stand-ins as JSON

Needs fontTools (Debian's python3-fonttools). Nothing it writes is kept: the scenario that uses it
makes it in a temporary folder.
"""

import json
import os
import sys
from xml.sax.saxutils import escape

from fontTools.ttLib import TTCollection, TTFont

ARPHIC = "/usr/share/fonts/truetype/arphic"
WQY = "/usr/share/fonts/truetype/wqy"
URW = "/usr/share/fonts/opentype/urw-base35"
DEJAVU = "/usr/share/fonts/truetype/dejavu"

# Chinese family, English family, source file (package) and the face inside a collection.
STAND_INS = [
    ("方正小篆体", "Moji Stand-in Seal", f"{ARPHIC}/ukai.ttc", 0),  # fonts-arphic-ukai
    ("方正黄草简体", "Moji Stand-in Cursive", f"{WQY}/wqy-zenhei.ttc", 0),  # fonts-wqy-zenhei
    ("方正硬笔行书简体", "Moji Stand-in Running", f"{ARPHIC}/uming.ttc", 0),  # fonts-arphic-uming
    ("云墨签名体", "Moji Stand-in Artistic", f"{WQY}/wqy-microhei.ttc", 0),  # fonts-wqy-microhei
    ("华文行楷", "Moji Stand-in Xingkai", f"{URW}/Z003-MediumItalic.otf", 0),  # fonts-urw-base35, a script face
    ("华文隶书", "Moji Stand-in Lishu", f"{DEJAVU}/DejaVuSerif.ttf", 0),  # fonts-dejavu-core
]

# The name records that say what a face is called; all of them are written anew.
NAMING_IDS = {1, 2, 3, 4, 6, 16, 17, 18, 21, 22, 25}
WIN_UNICODE, WIN_EN, WIN_ZH_CN = (3, 1), 0x0409, 0x0804
MAC_ROMAN, MAC_EN = (1, 0), 0
MAC_SIMP_CHINESE, MAC_ZH = (1, 25), 33


def open_face(path, index):
    if path.endswith((".ttc", ".otc")):
        return TTCollection(path, lazy=True).fonts[index]
    return TTFont(path, lazy=True)


def rename(font, chinese, english):
    """Gives the face its two family names; the style keeps its English name."""
    name = font["name"]
    style = name.getDebugName(17) or name.getDebugName(2) or "Regular"
    postscript = english.replace(" ", "").replace("-", "") + "-" + style.replace(" ", "")
    name.names = [n for n in name.names if n.nameID not in NAMING_IDS]
    full = english if style == "Regular" else f"{english} {style}"
    full_zh = chinese if style == "Regular" else f"{chinese} {style}"
    for (platform, encoding), lang, family, whole in [
        (WIN_UNICODE, WIN_EN, english, full),
        (WIN_UNICODE, WIN_ZH_CN, chinese, full_zh),
        (MAC_ROMAN, MAC_EN, english, full),
        (MAC_SIMP_CHINESE, MAC_ZH, chinese, full_zh),
    ]:
        name.setName(family, 1, platform, encoding, lang)
        name.setName(style, 2, platform, encoding, lang)
        name.setName(whole, 4, platform, encoding, lang)
        if platform == 3:
            name.setName(family, 16, platform, encoding, lang)
            name.setName(style, 17, platform, encoding, lang)
    for platform, encoding, lang in [(*WIN_UNICODE, WIN_EN), (*MAC_ROMAN, MAC_EN)]:
        name.setName(f"Moji test fixture: {postscript}", 3, platform, encoding, lang)
        name.setName(postscript, 6, platform, encoding, lang)
    return style


def make(folder):
    fonts = os.path.join(folder, "fonts")
    cache = os.path.join(folder, "cache")
    os.makedirs(fonts, exist_ok=True)
    os.makedirs(cache, exist_ok=True)
    made = []
    for number, (chinese, english, source, index) in enumerate(STAND_INS, 1):
        if not os.path.isfile(source):
            raise SystemExit(f"{source} is missing: install the test packages (scripts/deps.sh test)")
        font = open_face(source, index)
        style = rename(font, chinese, english)
        kind = ".otf" if "CFF " in font else ".ttf"
        path = os.path.join(fonts, f"standin{number}{kind}")
        # Only the name table changes; every other table is copied as it was read.
        font.save(path, reorderTables=False)
        made.append({"face": chinese, "family": english, "style": style, "file": path, "source": source,
                     "index": index})
    conf = os.path.join(folder, "fonts.conf")
    with open(conf, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n'
                f"  <dir>{escape(fonts)}</dir>\n  <cachedir>{escape(cache)}</cachedir>\n</fontconfig>\n")
    return {"conf": conf, "fonts": made}


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} FOLDER", file=sys.stderr)
        sys.exit(2)
    print(json.dumps(make(os.path.abspath(sys.argv[1])), ensure_ascii=False))
