#!/usr/bin/env python3
"""Crafts the small fonts of the text tests: tracking tables, STAT, hidden axes, symbol cmaps,
strike-out metrics. The test helper looks for the last font written to tell that the set is complete."""
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable, TTFont
from fontTools.ttLib.tables import _t_r_a_k as trakmod

out = sys.argv[1]


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0)); pen.lineTo((x0, y1)); pen.lineTo((x1, y1)); pen.lineTo((x1, y0)); pen.closePath()
    return pen.glyph()


def base(name, upem=2048, cmap=None, symbol=False):
    fb = FontBuilder(upem, isTTF=True)
    order = [".notdef", "space", "o", "X", "a"]
    fb.setupGlyphOrder(order)
    if cmap is None:
        cmap = {0x20: "space", ord("o"): "o", ord("X"): "X", ord("a"): "a"}
    fb.setupCharacterMap(cmap)
    glyphs = {".notdef": box(100, 0, 900, 1400), "space": TTGlyphPen(None).glyph(),
              "o": box(100, 0, 1000, 1100), "X": box(100, 0, 1200, 1480), "a": box(100, 0, 1000, 1100)}
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({g: (1200, 100) for g in order})
    fb.setupHorizontalHeader(ascent=1900, descent=-500)
    fb.setupNameTable({"familyName": name, "styleName": "Regular", "psName": name.replace(" ", "") + "-Regular"})
    fb.setupOS2(sTypoAscender=1900, sTypoDescender=-500, usWinAscent=1900, usWinDescent=500, sxHeight=1100, sCapHeight=1480)
    fb.setupPost()
    if symbol:
        # A Windows symbol subtable (platform 3, encoding 0).
        for t in fb.font["cmap"].tables:
            t.platformID, t.platEncID = 3, 0
    return fb


def add_stat(fb):
    fb.setupStat([dict(tag="wght", name="Weight", values=[dict(value=400, name="Regular")])])


def add_trak(font, tracks, sizes):
    trak = newTable("trak")
    trak.version = 1.0
    trak.format = 0
    horiz = trakmod.TrackData()
    for value, per_size in tracks:
        entry = trakmod.TrackTableEntry(nameIndex=256)
        for s, v in zip(sizes, per_size):
            entry[s] = v
        horiz[value] = entry
    trak.horizData = horiz
    trak.vertData = trakmod.TrackData()
    font["trak"] = trak


fb = base("Trak Test")
add_stat(fb)
add_trak(fb.font, [(0.0, [20, 0])], [9.0, 12.0])
fb.save(f"{out}/trak.ttf")

fb = base("Trak Split")
add_stat(fb)
add_trak(fb.font, [(-1.0, [-40, -40]), (1.0, [40, 80])], [9.0, 12.0])
fb.save(f"{out}/trak_split.ttf")

fb = base("Trak NoStat")
add_trak(fb.font, [(0.0, [20, 0])], [9.0, 12.0])
fb.save(f"{out}/trak_nostat.ttf")

fb = base("Hidden Axes")
axes = [("wght", 100, 400, 900, "Weight"), ("HIDN", 0, 10, 100, "Hidden"), ("wdth", 50, 100, 200, "Width")]
fb.setupFvar(axes, [
    dict(location=dict(wght=400, HIDN=10, wdth=100), stylename="Regular"),
    dict(location=dict(wght=400, HIDN=12, wdth=100), stylename="Regular Alt"),
    dict(location=dict(wght=700, HIDN=20, wdth=100), stylename="Bold"),
    dict(location=dict(wght=900, HIDN=90, wdth=150), stylename="Wide Black"),
])
for a in fb.font["fvar"].axes:
    if a.axisTag == "HIDN":
        a.flags = 1
fb.save(f"{out}/hidden.ttf")

fb = base("Symbol Map", cmap={0xF06F: "o", 0xF058: "X", 0xF020: "space"}, symbol=True)
fb.save(f"{out}/symbol.ttf")

# The other fonts have no strike-out metrics; this one puts the line half an em up, 1/16 em thick.
fb = base("Strike Test")
fb.font["OS/2"].yStrikeoutPosition = 1024
fb.font["OS/2"].yStrikeoutSize = 128
fb.save(f"{out}/strike.ttf")
