#!/usr/bin/env python3
"""Draws the console's pictures into this folder (standard library only).

    python3 src/res/pictures/make_pictures.py            # rewrite the pictures here
    python3 src/res/pictures/make_pictures.py --preview DIR   # also enlarged PNGs to look at

Written, and committed beside this program:
  <id>.bmp for the copier pictures 137 143 144 145 148 149 150 151 152 188 190
      191 (128 x 128, 8 bits per pixel with their own colour table), the
      signal image list 214 (eight images of 48 x 48 side by side, 8 bits,
      the mask colour red 0, green 128, blue 128 where nothing is drawn),
      the About picture 209 (8 bits) and the calibration wizard's picture
      208 (280 x 182, 24 bits: it has no colour table and shows through the
      halftone palette);
  icon-<n>.png, the program icon at 16, 22, 24, 32, 48, 64, 128 and 256 pixels.

The copiers are drawn front on with their top and right side in an oblique
view: a desktop machine on its table, console machines on their paper
cabinets, the large ones with a large capacity tray, sorter bins or a
finisher. The makers are told apart by their colours: Brisa light grey with
blue, Halvard warm beige with red, Moretti graphite with green.
"""

import argparse
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing but the pictures lands in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from raster import (Canvas, hgrad, median_cut, mix, rgrad, shade, vgrad, write_bmp8, write_bmp24,  # noqa: E402
                    write_png)

HERE = os.path.dirname(os.path.abspath(__file__))

BACKGROUND = (239, 239, 239)  # the page's own grey, so the picture has no edge
MASK = (0, 128, 128)
PAPER = (252, 252, 249)
PAPER_EDGE = (196, 198, 200)
INK = (40, 44, 52)

DX, DY = 0.55, 0.34  # the oblique view: depth d moves a point by (d DX, -d DY)


class Scheme:
    def __init__(self, body, accent, panel, drawer=None, plinth=(70, 72, 76)):
        self.body = body
        self.accent = accent
        self.panel = panel
        self.drawer = drawer or shade(body, 0.94)
        self.plinth = plinth


BRISA = Scheme(body=(232, 235, 239), accent=(36, 104, 186), panel=(52, 58, 68))
HALVARD = Scheme(body=(226, 218, 200), accent=(184, 38, 44), panel=(86, 74, 64), drawer=(214, 205, 185))
MORETTI = Scheme(body=(86, 92, 100), accent=(52, 168, 108), panel=(36, 40, 46), drawer=(76, 82, 90),
                 plinth=(40, 42, 46))


# --- parts --------------------------------------------------------------------------


def box(cv, x, y, w, h, d, colour, top=None, side=None, edge=True):
    """A box whose front is (x, y, w, h) and which reaches d back."""
    ox, oy = d * DX, -d * DY
    top = top or shade(colour, 1.35)
    side = side or shade(colour, 0.80)
    cv.polygon([(x, y), (x + w, y), (x + w + ox, y + oy), (x + ox, y + oy)], vgrad(y + oy, y, shade(top, 1.1), top))
    cv.polygon([(x + w, y), (x + w + ox, y + oy), (x + w + ox, y + h + oy), (x + w, y + h)],
               vgrad(y + oy, y + h, side, shade(side, 0.9)))
    cv.rect(x, y, x + w, y + h, vgrad(y, y + h, shade(colour, 1.06), shade(colour, 0.95)))
    if edge:
        dark = shade(colour, 0.55)
        cv.outline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], 0.45, dark, 0.55)
        cv.polyline([(x, y), (x + ox, y + oy), (x + w + ox, y + oy), (x + w + ox, y + h + oy), (x + w, y + h)], 0.45,
                    dark, 0.45, round_joins=False)
        cv.line(x + w, y, x + w + ox, y + oy, 0.45, dark, 0.45)
        # the light catching the front's top edge
        cv.line(x + 0.3, y + 0.5, x + w - 0.3, y + 0.5, 0.5, (255, 255, 255), 0.5)


def floor_shadow(cv, cx, cy, rx, ry):
    for k in range(6, 0, -1):
        f = k / 6
        cv.ellipse(cx, cy, rx * (0.7 + 0.3 * f), ry * (0.7 + 0.3 * f), (0, 0, 0), 0.05)


def drawer(cv, x, y, w, h, s, level=0.7):
    cv.rect(x, y, x + w, y + h, vgrad(y, y + h, shade(s.drawer, 1.04), shade(s.drawer, 0.93)))
    cv.line(x, y + h - 0.3, x + w, y + h - 0.3, 0.6, shade(s.drawer, 0.62), 0.8)
    cv.line(x, y + 0.3, x + w, y + 0.3, 0.5, shade(s.drawer, 1.25), 0.7)
    hw = min(w * 0.34, 16)
    cx = x + w / 2
    cv.rrect(cx - hw / 2, y + h * 0.28, cx + hw / 2, y + h * 0.28 + 1.6, 0.8, shade(s.drawer, 0.45))
    cv.line(cx - hw / 2 + 0.6, y + h * 0.28 + 1.75, cx + hw / 2 - 0.6, y + h * 0.28 + 1.75, 0.4,
            shade(s.drawer, 1.3), 0.8)
    # the paper level window
    lx = x + w - 5.5
    cv.rect(lx, y + h * 0.3, lx + 3, y + h * 0.3 + 1.5, (60, 62, 66))
    cv.rect(lx, y + h * 0.3, lx + 3 * level, y + h * 0.3 + 1.5, (120, 200, 120))


def paper_stack(cv, pts, sheets=3):
    """Sheets on a tray: pts is the top sheet's quadrilateral."""
    for k in range(sheets, 0, -1):
        off = k * 0.55
        cv.polygon([(p[0], p[1] + off) for p in pts], PAPER_EDGE)
    cv.polygon(pts, PAPER)
    cv.outline(pts, 0.35, PAPER_EDGE, 0.8)


def tray_left(cv, x, y, length, s, rise=5, depth=14, sheets=3):
    """An output tray sticking out to the left of a body's side at (x, y)."""
    ox, oy = depth * DX, -depth * DY
    tip = (x - length, y - rise)
    pts = [(x, y), tip, (tip[0] + ox, tip[1] + oy), (x + ox, y + oy)]
    cv.polygon([(p[0], p[1] + 1.4) for p in pts], shade(s.body, 0.62))
    cv.polygon(pts, shade(s.body, 0.88))
    inset = 1.5
    paper = [(x - 1, y - 0.5), (tip[0] + inset + 1, tip[1] + 0.2), (tip[0] + inset + ox * 0.8, tip[1] + oy * 0.8),
             (x - 1 + ox * 0.8, y - 0.5 + oy * 0.8)]
    if sheets:
        paper_stack(cv, paper, sheets)


def tray_right(cv, x, y, length, s, rise=4, depth=14, sheets=2, colour=None):
    ox, oy = depth * DX, -depth * DY
    tip = (x + length, y - rise)
    pts = [(x, y), tip, (tip[0] + ox, tip[1] + oy), (x + ox, y + oy)]
    colour = colour or shade(s.body, 0.9)
    cv.polygon([(p[0], p[1] + 1.2) for p in pts], shade(colour, 0.6))
    cv.polygon(pts, colour)
    if sheets:
        paper = [(x + 1, y - 0.6), (tip[0] - 2, tip[1] - 0.3), (tip[0] - 2 + ox * 0.75, tip[1] - 0.3 + oy * 0.75),
                 (x + 1 + ox * 0.75, y - 0.6 + oy * 0.75)]
        paper_stack(cv, paper, sheets)


def scanner(cv, x, y, w, d, s, height=4.0, adf=True):
    """The scanner on top of a body whose front top is at (x, y); with a
    document feeder when adf. Returns the feeder's top."""
    box(cv, x, y - height, w, height, d, shade(s.body, 1.02))
    if not adf:
        # the lid's hinge line and handle
        cv.line(x + 1, y - height + 1.4, x + w - 1, y - height + 1.4, 0.4, shade(s.body, 0.7), 0.6)
        return y - height
    # the feeder: a lower body across the back, an input tray rising to the right
    fx, fw = x + w * 0.18, w * 0.64
    fy = y - height
    box(cv, fx, fy - 4, fw, 4, d * 0.9, shade(s.body, 0.98))
    ox, oy = d * 0.8 * DX, -d * 0.8 * DY
    tin = [(fx + fw * 0.2, fy - 4), (fx + fw + 6, fy - 9), (fx + fw + 6 + ox, fy - 9 + oy), (fx + fw * 0.2 + ox, fy - 4 + oy)]
    cv.polygon(tin, shade(s.body, 0.86))
    paper_stack(cv, [(fx + fw * 0.3, fy - 4.8), (fx + fw + 4, fy - 9.2), (fx + fw + 4 + ox * 0.85, fy - 9.2 + oy * 0.85),
                     (fx + fw * 0.3 + ox * 0.85, fy - 4.8 + oy * 0.85)], 2)
    cv.line(fx + 1, fy - 2, fx + fw - 1, fy - 2, 0.6, shade(s.body, 0.55), 0.7)
    return fy - 9


def panel(cv, x, y, w, s, screen=None, depth=6):
    """A control panel leaning back from the body's front top at (x, y)."""
    ox, oy = depth * DX, -depth * DY
    pts = [(x, y), (x + w, y), (x + w + ox, y + oy - 1.5), (x + ox, y + oy - 1.5)]
    cv.polygon([(p[0], p[1] + 1.0) for p in pts], shade(s.panel, 0.6))
    cv.polygon(pts, vgrad(y + oy, y, shade(s.panel, 1.15), s.panel))
    # the screen
    sw = w * (screen if screen else 0.42)
    sx = x + 1.2 + ox * 0.2
    sy = y - 1.0
    spts = [(sx, sy), (sx + sw, sy), (sx + sw + ox * 0.6, sy + oy * 0.6 - 1), (sx + ox * 0.6, sy + oy * 0.6 - 1)]
    cv.polygon(spts, vgrad(sy + oy, sy, (92, 170, 226), (38, 78, 140)))
    cv.outline(spts, 0.3, (20, 24, 30), 0.8)
    # keys and the start key
    kx = sx + sw + 1.6
    for i in range(3):
        for j in range(2):
            px = kx + i * 1.8 + j * ox * 0.3
            py = sy - 0.4 + j * (oy * 0.3 - 0.4)
            if px + 1.2 < x + w + ox * 0.3 + j:
                cv.rect(px, py - 0.9, px + 1.2, py, shade(s.panel, 1.8))
    cv.ellipse(x + w - 1.8 + ox * 0.35, y - 1.2 + oy * 0.35, 1.1, 0.8, (60, 190, 90))


def plinth(cv, x, y, w, d, s, casters=True):
    cv.rect(x + 0.8, y, x + w - 0.8, y + 2.2, vgrad(y, y + 2.2, shade(s.plinth, 1.1), s.plinth))
    cv.polygon([(x + w - 0.8, y), (x + w - 0.8 + d * DX, y - d * DY), (x + w - 0.8 + d * DX, y + 2.2 - d * DY),
                (x + w - 0.8, y + 2.2)], shade(s.plinth, 0.8))
    if casters:
        for cx in (x + 3, x + w - 3):
            cv.ellipse(cx, y + 2.6, 1.5, 1.0, (30, 30, 32))


def stripe(cv, x, y, w, s, h=1.1):
    cv.rect(x, y, x + w, y + h, s.accent)


def badge(cv, x, y, s):
    """The maker's badge: a small accent tile with a light bar."""
    cv.rrect(x, y, x + 7, y + 2.6, 0.8, s.accent)
    cv.rect(x + 1.2, y + 1.0, x + 5.8, y + 1.6, shade(s.accent, 1.7))


# --- the copiers ------------------------------------------------------------------


def copier_picture(draw, width, height):
    """A copier picture: the drawing scaled to fit width x height pixels (at
    most twice its size) and centred, over the page's grey and a faint floor."""
    probe = Canvas(128, 128)
    draw(probe)
    x0, y0, x1, y1 = probe.bounds()
    k = min(2.0, width / (x1 - x0), height / (y1 - y0))
    cv = Canvas(128, 128, BACKGROUND)
    floor = 64 + (y1 - y0) * k / 2 - 4
    cv.rect(0, floor, 128, 128, vgrad(floor, 128, BACKGROUND, shade(BACKGROUND, 0.95)))
    cv.view(k, (x0 + x1) / 2, (y0 + y1) / 2, (64, 64))
    draw(cv)
    return cv


def console(cv, x, floor, w, d, body_h, drawers, s, adf=True, panel_w=None, screen=None):
    """A console copier: plinth on the floor, paper drawers, the print
    engine, the scanner and the panel. Returns the engine's front-top y."""
    y = floor - 2.2
    plinth(cv, x, y, w, d, s)
    dh = 7.2
    cab_h = drawers * dh
    box(cv, x, y - cab_h, w, cab_h, d, s.drawer)
    for i in range(drawers):
        drawer(cv, x + 1.2, y - cab_h + i * dh + 0.6, w - 2.4, dh - 1.2, s, level=0.9 - 0.2 * (i % 3))
    top = y - cab_h - body_h
    box(cv, x, top, w, body_h, d, s.body)
    # the front door's seam and grip
    cv.line(x + w * 0.52, top + 2, x + w * 0.52, top + body_h - 0.6, 0.4, shade(s.body, 0.7), 0.8)
    cv.rrect(x + w * 0.52 - 3.5, top + body_h * 0.35, x + w * 0.52 - 2.3, top + body_h * 0.35 + 5, 0.5,
             shade(s.body, 0.6))
    stripe(cv, x, top + body_h - 2.2, w, s)
    badge(cv, x + 2.5, top + 2.2, s)
    scanner(cv, x, top, w, d, s, adf=adf)
    panel(cv, x + w * 0.56, top - 4.0 + 0.6, (panel_w or w * 0.36), s, screen=screen)
    return top


def desktop_cl30(cv):
    s = BRISA
    # the table
    floor = 104
    cv.rect(24, 78, 104, 82, vgrad(78, 82, (196, 160, 118), (166, 128, 90)))
    cv.polygon([(104, 78), (104 + 22 * DX, 78 - 22 * DY), (104 + 22 * DX, 82 - 22 * DY), (104, 82)], (150, 114, 80))
    cv.polygon([(24, 78), (104, 78), (104 + 22 * DX, 78 - 22 * DY), (24 + 22 * DX, 78 - 22 * DY)], (210, 178, 138))
    for lx in (27, 99):
        cv.rect(lx, 82, lx + 3, floor, vgrad(82, floor, (150, 114, 80), (120, 90, 62)))
    cv.rect(27 + 22 * DX, 80 - 22 * DY, 30 + 22 * DX, floor - 22 * DY, (130, 98, 68))
    floor_shadow(cv, 66, floor + 1, 46, 4)
    # the copier on the table
    x, w, d = 40, 50, 22
    y = 78
    box(cv, x, y - 7, w, 7, d, s.drawer)
    drawer(cv, x + 1.2, y - 6.4, w - 2.4, 5.8, s)
    top = y - 7 - 15
    box(cv, x, top, w, 15, d, s.body)
    stripe(cv, x, top + 12.2, w, s)
    badge(cv, x + 2.5, top + 2.2, s)
    tray_left(cv, x, top + 9, 12, s, rise=3, depth=d * 0.8)
    scanner(cv, x, top, w, d, s, height=3.4, adf=False)
    panel(cv, x + w * 0.5, top - 3.4 + 0.5, w * 0.44, s, depth=5)


def console_cl50(cv):
    s = BRISA
    floor = 106
    floor_shadow(cv, 66, floor + 1, 44, 5)
    x, w, d = 40, 52, 26
    tray_left(cv, x, 106 - 2.2 - 3 * 7.2 - 8, 13, s, rise=4, depth=d * 0.85)
    console(cv, x, floor, w, d, 20, 3, s)


def console_cl70(cv):
    s = BRISA
    floor = 107
    floor_shadow(cv, 62, floor + 1, 52, 5)
    x, w, d = 30, 56, 28
    tray_left(cv, x, floor - 2.2 - 4 * 7.2 - 8, 12, s, rise=4, depth=d * 0.85)
    console(cv, x, floor, w, d, 22, 4, s)
    # the large capacity tray at the right
    lx = x + w + d * DX * 0.05
    ly = floor - 2.2 - 30
    box(cv, lx, ly, 18, 30, d * 0.8, s.drawer)
    cv.line(lx + 2, ly + 3, lx + 16, ly + 3, 0.8, shade(s.drawer, 0.5), 0.8)
    cv.rect(lx + 3, ly + 8, lx + 15, ly + 9.4, s.accent)
    plinth(cv, lx, floor - 2.2, 18, d * 0.8, s)


def finisher(cv, x, floor, w, h, d, s, trays=3, booklet=False):
    y = floor - 2.2
    plinth(cv, x, y, w, d, s)
    box(cv, x, y - h, w, h, d, s.body)
    cv.line(x + 1.5, y - h + 3, x + 1.5, y - 1.5, 0.4, shade(s.body, 0.7), 0.8)
    stripe(cv, x, y - h + h * 0.55, w, s, 0.9)
    for i in range(trays):
        ty = y - h + 8 + i * (h * 0.42 / max(1, trays - 1) if trays > 1 else 0)
        tray_right(cv, x + w, ty, 12 - i * 2, s, rise=3, depth=d * 0.8, sheets=2 if i == 0 else 1,
                   colour=shade(s.body, 0.85))
    if booklet:
        by = y - 10
        tray_right(cv, x + w, by, 8, s, rise=-2, depth=d * 0.6, sheets=1, colour=shade(s.panel, 1.6))


def production_cl80(cv):
    s = BRISA
    floor = 110
    floor_shadow(cv, 64, floor + 1, 60, 5)
    d = 26
    # large capacity tray at the left, the engine, the finisher at the right
    lx, lw = 6, 18
    box(cv, lx, floor - 2.2 - 30, lw, 30, d * 0.85, s.drawer)
    cv.rect(lx + 3, floor - 2.2 - 22, lx + lw - 3, floor - 2.2 - 20.6, s.accent)
    cv.line(lx + 2, floor - 2.2 - 27, lx + lw - 2, floor - 2.2 - 27, 0.8, shade(s.drawer, 0.5), 0.8)
    plinth(cv, lx, floor - 2.2, lw, d * 0.85, s)
    x, w = lx + lw, 54
    console(cv, x, floor, w, d, 24, 4, s, panel_w=18, screen=0.55)
    finisher(cv, x + w + d * DX * 0.02, floor, 22, 50, d, s, trays=3, booklet=True)


def sorter_tower(cv, x, floor, w, h, d, s, bins, length, gap):
    """A tall narrow sorter tower on the floor at x, its bins stacked down its
    left side from 4 below its top."""
    box(cv, x, floor - 2.2 - h, w, h, d * 0.9, shade(s.body, 0.96))
    plinth(cv, x, floor - 2.2, w, d * 0.9, s, casters=False)
    y = floor - 2.2 - (h - 4)
    for i in range(bins):
        by = y + i * gap
        tray_left(cv, x, by, length, s, rise=2.5, depth=d * 0.8, sheets=1 if i % 2 == 0 else 0)


def halvard_75(cv):
    s = HALVARD
    floor = 106
    floor_shadow(cv, 70, floor + 1, 46, 5)
    x, w, d = 44, 52, 26
    # the sorter: a tall narrow tower with ten bins at the left
    tx = x - 9
    sorter_tower(cv, tx, floor, 9, 54, d, s, bins=10, length=14, gap=4.2)
    console(cv, x, floor, w, d, 20, 3, s, adf=False)


def halvard_76(cv):
    s = HALVARD
    floor = 106
    floor_shadow(cv, 68, floor + 1, 46, 5)
    x, w, d = 44, 54, 26
    tx = x - 8
    sorter_tower(cv, tx, floor, 8, 40, d, s, bins=6, length=13, gap=5)
    console(cv, x, floor, w, d, 22, 2, s, adf=True)


def halvard_77(cv):
    s = HALVARD
    floor = 106
    floor_shadow(cv, 64, floor + 1, 48, 5)
    x, w, d = 34, 56, 27
    tray_left(cv, x, floor - 2.2 - 4 * 7.2 - 9, 14, s, rise=4, depth=d * 0.85)
    tray_left(cv, x, floor - 2.2 - 4 * 7.2 - 16, 10, s, rise=3, depth=d * 0.8, sheets=2)
    console(cv, x, floor, w, d, 22, 4, s)


def halvard_79(cv, with_finisher):
    s = HALVARD
    floor = 110
    floor_shadow(cv, 64, floor + 1, 60, 5)
    d = 27
    if with_finisher:
        # 79S: large capacity tray at the left, a stapling finisher at the right
        lx, lw = 6, 17
        box(cv, lx, floor - 2.2 - 28, lw, 28, d * 0.85, s.drawer)
        cv.rect(lx + 3, floor - 2.2 - 21, lx + lw - 3, floor - 2.2 - 19.6, s.accent)
        cv.line(lx + 2, floor - 2.2 - 25, lx + lw - 2, floor - 2.2 - 25, 0.8, shade(s.drawer, 0.5), 0.8)
        plinth(cv, lx, floor - 2.2, lw, d * 0.85, s)
        x, w = lx + lw, 54
        console(cv, x, floor, w, d, 24, 4, s, panel_w=17, screen=0.5)
        finisher(cv, x + w, floor, 24, 54, d, s, trays=2)
    else:
        # 79: a sorter tower at the left, a large capacity tray at the right
        tx = 10
        sorter_tower(cv, tx, floor, 10, 56, d, s, bins=10, length=8, gap=4.4)
        x, w = tx + 10, 56
        console(cv, x, floor, w, d, 24, 4, s, panel_w=18)
        lx = x + w
        box(cv, lx, floor - 2.2 - 30, 20, 30, d * 0.8, s.drawer)
        cv.rect(lx + 3, floor - 2.2 - 22, lx + 17, floor - 2.2 - 20.6, s.accent)
        plinth(cv, lx, floor - 2.2, 20, d * 0.8, s)


def halvard_d40(cv):
    s = HALVARD
    floor = 106
    floor_shadow(cv, 64, floor + 1, 40, 5)
    x, w, d = 40, 48, 26
    y = floor - 2.2
    plinth(cv, x, y, w, d, s)
    box(cv, x, y - 14.4, w, 14.4, d, s.drawer)
    for i in range(2):
        drawer(cv, x + 1.2, y - 14.4 + i * 7.2 + 0.6, w - 2.4, 6, s)
    # a compact engine with the output inside the body, under the scanner
    top = y - 14.4 - 20
    box(cv, x, top + 9, w, 11, d, s.body)
    cv.rect(x, top + 3, x + w, top + 9, (58, 54, 50))  # the inner output space
    cv.rect(x + 5, top + 6.2, x + w - 10, top + 9, PAPER)
    cv.line(x + 5, top + 6.2, x + w - 10, top + 6.2, 0.35, PAPER_EDGE)
    box(cv, x + w - 8, top + 3, 8, 6, d, s.body, edge=False)  # the column that holds the scanner
    box(cv, x, top - 1, w, 4, d, s.body)
    stripe(cv, x, top + 17.6, w, s)
    badge(cv, x + 2.5, top + 11.2, s)
    scanner(cv, x, top - 1, w, d, s, height=3.5, adf=True)
    # the large touch screen on an arm at the right
    panel(cv, x + w * 0.5, top - 4.2, w * 0.48, s, screen=0.78, depth=7)


def moretti(cv):
    s = MORETTI
    floor = 106
    floor_shadow(cv, 66, floor + 1, 46, 5)
    x, w, d = 40, 52, 26
    tray_right(cv, x + w, floor - 2.2 - 3 * 7.2 - 9, 12, s, rise=4, depth=d * 0.85, colour=shade(s.body, 1.2))
    console(cv, x, floor, w, d, 21, 3, s)
    # the rounded light band of the maker
    cv.rrect(x + 4, floor - 2.2 - 3 * 7.2 - 12, x + w - 4, floor - 2.2 - 3 * 7.2 - 10.6, 0.7, shade(s.accent, 1.2))


def emblem_unknown(cv):
    """The emblem of a copier the console does not know: a badge with a
    copier outline and a question mark."""
    cx, cy = 64, 60
    floor_shadow(cv, cx, 104, 34, 4)
    cv.ellipse(cx, cy + 1.5, 40, 40, (0, 0, 0), 0.15)
    cv.ellipse(cx, cy, 40, 40, rgrad(cx - 12, cy - 14, 60, (134, 160, 190), (52, 78, 112)))
    cv.ring(cx, cy, 36.5, 34, (232, 238, 246))
    # a copier in white: lid, panel, body with two drawers, output tray
    white = (246, 248, 252)
    blue = (64, 92, 130)
    cv.rect(cx - 19, cy - 0.5, cx + 19, cy + 2.5, white)
    cv.rect(cx + 6, cy - 3.5, cx + 17, cy - 0.5, white)
    cv.rect(cx - 17, cy + 3.5, cx + 17, cy + 21, white)
    for dy in (10.5, 15.5):
        cv.rect(cx - 14, cy + dy, cx + 14, cy + dy + 1.3, blue)
        cv.rect(cx - 4, cy + dy + 2.2, cx + 4, cy + dy + 3.1, blue)
    cv.polygon([(cx - 17, cy + 7), (cx - 26, cy + 4), (cx - 26, cy + 5.8), (cx - 17, cy + 9)], white)
    # the question mark
    pts = []
    for k in range(0, 23):
        t = math.radians(200 - k * 11)
        pts.append((cx + 8 * math.cos(t), cy - 24 - 8 * math.sin(t)))
    pts += [(cx + 1.5, cy - 14), (cx + 0.2, cy - 12), (cx + 0.2, cy - 10.5)]
    cv.polyline(pts, 4.4, (255, 214, 90))
    cv.ellipse(cx + 0.2, cy - 5.6, 2.4, 2.4, (255, 214, 90))


# bitmap id: the drawing and the box it is fitted into; the larger the
# machine, the more of the picture it fills.
COPIERS = {
    137: (production_cl80, 124, 112),
    143: (halvard_75, 112, 104),
    144: (halvard_76, 112, 104),
    145: (lambda cv: halvard_79(cv, False), 124, 112),
    148: (desktop_cl30, 104, 96),
    149: (console_cl50, 108, 104),
    150: (console_cl70, 116, 106),
    151: (emblem_unknown, 108, 108),
    152: (halvard_77, 112, 104),
    188: (moretti, 108, 104),
    190: (halvard_d40, 104, 104),
    191: (lambda cv: halvard_79(cv, True), 124, 112),
}


# --- the signal images ---------------------------------------------------------------


def arrow(cv, ox, oy, angle, fill, edge):
    """A fat arrow in the 48 x 48 cell at (ox, oy), pointing at angle degrees
    (0 right, 90 up)."""
    shape = [(-16, -6), (2, -6), (2, -15), (18, 0), (2, 15), (2, 6), (-16, 6)]
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)
    pts = [(ox + 24 + x * ca + y * sa, oy + 24 - x * sa + y * ca) for x, y in shape]
    cv.polygon([(p[0] + 1.2, p[1] + 1.6) for p in pts], (0, 0, 0), 0.35)
    cv.polygon(pts, vgrad(oy + 8, oy + 40, shade(fill, 1.35), shade(fill, 0.85)))
    cv.outline(pts, 2.0, edge)


def signals():
    cv = Canvas(48 * 8, 48)
    # 0 stays empty. 1: the run arrow.
    arrow(cv, 48, 0, 0, (52, 176, 64), (18, 84, 26))
    # 2: the pause bars.
    for bx in (48 * 2 + 13, 48 * 2 + 27):
        cv.rrect(bx + 1.2, 10.6, bx + 9.2, 39.6, 2.5, (0, 0, 0), 0.35)
        cv.rrect(bx - 1, 8, bx + 9, 39, 3, (120, 84, 0))
        cv.rrect(bx + 0.6, 9.6, bx + 7.4, 37.4, 2, vgrad(9, 37, (255, 232, 110), (236, 176, 20)))
    # 3: the warning triangle with its red edge.
    ox = 48 * 3
    tri = [(ox + 24, 4), (ox + 45, 42), (ox + 3, 42)]
    cv.polygon([(x + 1.2, y + 1.6) for x, y in tri], (0, 0, 0), 0.35)
    cv.polygon(tri, (200, 24, 30))
    inner = [(ox + 24, 13.5), (ox + 37.5, 37.5), (ox + 10.5, 37.5)]
    cv.polygon(inner, vgrad(14, 38, (255, 244, 170), (255, 210, 60)))
    cv.polygon([(ox + 22.2, 19), (ox + 25.8, 19), (ox + 25, 30), (ox + 23, 30)], (24, 24, 24))
    cv.ellipse(ox + 24, 33.5, 2.1, 2.1, (24, 24, 24))
    # 4-7: coloured arrows.
    arrow(cv, 48 * 4, 0, 90, (52, 120, 220), (18, 50, 120))
    arrow(cv, 48 * 5, 0, 270, (240, 140, 30), (130, 64, 0))
    arrow(cv, 48 * 6, 0, 180, (150, 80, 200), (70, 30, 100))
    arrow(cv, 48 * 7, 0, 0, (30, 190, 200), (0, 90, 100))
    return cv


# --- the icon, the About picture, the wizard picture -----------------------------------


def draw_icon(cv, ox, oy, size):
    """The program's icon in a square of size at (ox, oy): a colour print
    server's output under a kestrel's wing (64 units across)."""
    k = size / 64.0

    def P(x, y):
        return (ox + x * k, oy + y * k)

    def R(x0, y0, x1, y1, paint, r=0):
        a, b = P(x0, y0), P(x1, y1)
        cv.rrect(a[0], a[1], b[0], b[1], r * k, paint)

    R(2, 2, 62, 62, vgrad(oy + 2 * k, oy + 62 * k, (40, 70, 112), (22, 44, 80)), 10)
    R(10, 30, 54, 48, vgrad(oy + 30 * k, oy + 48 * k, (246, 248, 250), (214, 220, 226)), 3)
    R(16, 44, 48, 57, (255, 255, 255))
    for i, c in enumerate([(0, 180, 216), (230, 57, 70), (255, 209, 102), (33, 37, 41)]):
        R(19 + 7 * i, 47, 25 + 7 * i, 53, c)
    a = P(47, 36)
    cv.ellipse(a[0], a[1], 2 * k, 2 * k, (42, 157, 143))

    def curve(p0, p1, p2, p3, n=16):
        out = []
        for i in range(n + 1):
            t = i / n
            u = 1 - t
            out.append(tuple(u ** 3 * p0[j] + 3 * u * u * t * p1[j] + 3 * u * t * t * p2[j] + t ** 3 * p3[j]
                             for j in range(2)))
        return out

    wing = curve((8, 26), (18, 10), (34, 6), (56, 10)) + curve((56, 10), (44, 14), (36, 18), (30, 26))[1:] + \
        curve((30, 26), (24, 22), (16, 22), (8, 26))[1:]
    cv.polygon([P(*p) for p in wing], (193, 18, 31))
    tip = curve((30, 26), (34, 20), (42, 16), (52, 15)) + curve((52, 15), (44, 19), (38, 22), (34, 27))[1:]
    cv.polygon([P(*p) for p in tip], (120, 0, 0))


def icon(size):
    cv = Canvas(size, size)
    draw_icon(cv, 0, 0, size)
    return cv


def place(cv, draw, x0, y1, height):
    """Draws a copier drawing into cv, height pixels tall, with its left edge
    at x0 and its foot on y1; returns the right edge."""
    probe = Canvas(128, 128)
    draw(probe)
    bx0, by0, bx1, by1 = probe.bounds()
    k = height / (by1 - by0)
    cv.view(k, bx0, by1, (x0, y1))
    draw(cv)
    cv.view(1.0, 0, 0, (0, 0))
    return x0 + (bx1 - bx0) * k


def about():
    """The About picture: the icon, then the copiers the console shows, from
    the desktop machine to the production machine, on a test strip."""
    w, h = 280, 72
    cv = Canvas(w, h, (250, 250, 252))
    cv.rect(0, 0, w, h, vgrad(0, h, (252, 252, 253), (222, 228, 236)))
    bands = [(0, 174, 239), (236, 0, 140), (255, 221, 0), (35, 31, 32)]
    for i, c in enumerate(bands):
        cv.rect(0, h - 8 + i * 2, w, h - 6 + i * 2, c)
    draw_icon(cv, 8, 7, 54)
    row = [(desktop_cl30, 38), (console_cl50, 48), (console_cl70, 52), (production_cl80, 58)]
    # as large as the room to the right of the icon allows
    widths = []
    for draw, height in row:
        probe = Canvas(128, 128)
        draw(probe)
        bx0, by0, bx1, by1 = probe.bounds()
        widths.append((bx1 - bx0) * height / (by1 - by0))
    gap, room = 3, w - 70 - 4
    f = min(1.0, (room - gap * (len(row) - 1)) / sum(widths))
    x = 70 + (room - f * sum(widths) - gap * (len(row) - 1)) / 2
    for draw, height in row:
        x = place(cv, draw, x, h - 9, height * f) + gap
    return cv


def wizard():
    """The calibration wizard: the scanner's glass on the left, where the
    wizard lays out its page (the controls sit from 15% to 59% across and
    49% to 90% down), and a target sheet of colour patches on the right
    (24 bits). Drawn in the wizard frame's proportions, so the stretch to
    the frame keeps its shapes."""
    w, h = 280, 182
    cv = Canvas(w, h, (255, 255, 255))
    cv.rect(0, 0, w, h, vgrad(0, h, (28, 58, 104), (138, 178, 220)))
    # the glass, under the page's controls
    gx0, gy0, gx1, gy1 = 30, 82, 174, 170
    cv.rrect(gx0 - 4, gy0 - 4, gx1 + 4, gy1 + 4, 5, (60, 66, 76))
    cv.rect(gx0, gy0, gx1, gy1, vgrad(gy0, gy1, (222, 236, 246), (176, 204, 224)))
    # the scan light along the glass's upper edge
    for k in range(6, 0, -1):
        cv.rect(gx0, gy0, gx1, gy0 + k * 1.2, (220, 255, 240), 0.08)
    cv.rect(gx0, gy0, gx1, gy0 + 1, (240, 255, 248))
    # the target: a sheet with a grid of hues by lightness, tilted
    cols, rows = 6, 9
    pw, ph = 9, 10
    sw, sh = 6 + cols * (pw + 1) + 5, 6 + rows * (ph + 1) + 12
    sx, sy = 196, 20
    ang = math.radians(-6)
    ca, sa = math.cos(ang), math.sin(ang)

    def T(x, y):
        x -= sx + sw / 2
        y -= sy + sh / 2
        return (sx + sw / 2 + x * ca - y * sa, sy + sh / 2 + x * sa + y * ca)

    cv.polygon([T(sx + 2, sy + 3), T(sx + sw + 2, sy + 3), T(sx + sw + 2, sy + sh + 3), T(sx + 2, sy + sh + 3)],
               (0, 0, 0), 0.3)
    cv.polygon([T(sx, sy), T(sx + sw, sy), T(sx + sw, sy + sh), T(sx, sy + sh)], PAPER)
    for r in range(rows):
        for c in range(cols):
            if c < 5:
                hue = [(0, 174, 239), (236, 0, 140), (255, 221, 0), (0, 160, 80), (230, 60, 40)][c]
                t = r / (rows - 1)
                col = mix(hue, (255, 255, 255), t * 0.9)
            else:
                g = 255 * r / (rows - 1)
                col = (g, g, g)
            x0, y0 = sx + 6 + c * (pw + 1), sy + 6 + r * (ph + 1)
            cv.polygon([T(x0, y0), T(x0 + pw, y0), T(x0 + pw, y0 + ph), T(x0, y0 + ph)], col)
    # a smooth ramp across the sheet's foot
    x0, y0 = sx + 6, sy + 6 + rows * (ph + 1) + 2
    x1 = sx + 6 + cols * (pw + 1) - 1
    cv.polygon([T(x0, y0), T(x1, y0), T(x1, y0 + 4), T(x0, y0 + 4)],
               hgrad(T(x0, y0)[0], T(x1, y0)[0], (255, 0, 0), (0, 0, 255)))
    return cv


# --- writing ---------------------------------------------------------------------------


def to_8bit(cv, reserved=(), mask_alpha=False):
    px = cv.resolve()
    if mask_alpha:
        rgb = [MASK if p[3] < 0.5 else p[:3] for p in px]
    else:
        rgb = [p[:3] for p in px]
    table, index = median_cut(rgb, 256, reserved)
    return table, index


def preview(path, w, h, rgb, scale):
    out = []
    for y in range(h * scale):
        row = rgb[(y // scale) * w:(y // scale + 1) * w]
        for p in row:
            out.extend([(p[0], p[1], p[2], 1.0)] * scale)
    write_png(path, w * scale, h * scale, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=HERE, help="where the pictures go (default: beside this program)")
    parser.add_argument("--preview", help="also write enlarged PNG copies here")
    parser.add_argument("--only", type=int, nargs="*", help="only these bitmap ids")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)

    def wanted(i):
        return not args.only or i in args.only

    sheet = []

    def emit8(i, cv, reserved=(), mask_alpha=False, scale=3):
        table, index = to_8bit(cv, reserved, mask_alpha)
        if i in COPIERS:
            sheet.append([table[k] for k in index])
        write_bmp8(os.path.join(args.out, "%d.bmp" % i), cv.w, cv.h, table, index)
        if args.preview:
            preview(os.path.join(args.preview, "%d.png" % i), cv.w, cv.h, [table[k] for k in index], scale)
        print("%d.bmp: %d x %d, %d colours" % (i, cv.w, cv.h, len(table)))

    for i, (draw, width, height) in sorted(COPIERS.items()):
        if wanted(i):
            emit8(i, copier_picture(draw, width, height))
    if args.preview and sheet:
        # all the copiers on one sheet, four across, at twice their size
        cols, rows, z = 4, (len(sheet) + 3) // 4, 2
        W, H = cols * 128 * z, rows * 128 * z
        out = [(255, 255, 255, 1.0)] * (W * H)
        for n, rgb in enumerate(sheet):
            bx, by = (n % cols) * 128 * z, (n // cols) * 128 * z
            for y in range(128 * z):
                for x in range(128 * z):
                    p = rgb[(y // z) * 128 + x // z]
                    out[(by + y) * W + bx + x] = (p[0], p[1], p[2], 1.0)
        write_png(os.path.join(args.preview, "copiers.png"), W, H, out)
    if wanted(214):
        emit8(214, signals(), reserved=[MASK], mask_alpha=True, scale=2)
    if wanted(209):
        emit8(209, about(), scale=2)
    if wanted(208):
        cv = wizard()
        rgb = [p[:3] for p in cv.resolve()]
        write_bmp24(os.path.join(args.out, "208.bmp"), cv.w, cv.h, rgb)
        if args.preview:
            preview(os.path.join(args.preview, "208.png"), cv.w, cv.h, rgb, 2)
        print("208.bmp: %d x %d, 24 bits" % (cv.w, cv.h))
    if not args.only:
        for n in (16, 22, 24, 32, 48, 64, 128, 256):
            cv = icon(n)
            write_png(os.path.join(args.out, "icon-%d.png" % n), n, n, cv.resolve())
        print("icon-N.png: 16 22 24 32 48 64 128 256")


if __name__ == "__main__":
    main()
