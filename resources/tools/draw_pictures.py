#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws Naksuri's pictures into resources/pictures/.

The eggs and kitchen timers are rendered from one egg shape (two half
ellipses, the top one taller) with a simple light model and a small red ramp,
so every size keeps the same look.  The button glyphs and the check mark are
small enough to be drawn by hand as character grids; their disabled halves
are derived from the normal halves so that both always match.

Run it after changing a picture and commit the XPM files it writes; the build
uses the committed files and never runs this script.  Output is deterministic.

    python3 resources/tools/draw_pictures.py [OUTPUT_DIR]
"""

import math
import os
import sys

# --- colours --------------------------------------------------------------

NONE = None  # transparent (XPM "None")
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
OLIVE = (128, 128, 0)  # glyph background; the loader keys transparency on it
CYAN = (0, 255, 255)
GREEN = (0, 160, 0)
LIGHT_GREEN = (64, 224, 64)
DARK_GREEN = (0, 96, 0)

# Red ramp from the shadow side to the lit side of the egg; the last two
# are the glossy rim around the white highlight.
RAMP = [
    (96, 0, 0),
    (144, 0, 0),
    (192, 16, 16),
    (228, 36, 36),
    (248, 72, 72),
    (255, 124, 124),
    (255, 184, 184),
]
BODY = RAMP[:5]
SEAM = (56, 8, 8)

# XPM pixel characters, in palette order; none of them needs escaping in C.
XPM_CHARS = " .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890"


# --- XPM output -----------------------------------------------------------


def xpm_text(name, pixels, max_colours=16):
    """Returns the XPM source of a picture given as rows of colours."""
    height = len(pixels)
    width = len(pixels[0])
    assert all(len(row) == width for row in pixels), name
    palette = []
    for row in pixels:
        for colour in row:
            if colour not in palette:
                palette.append(colour)
    # Transparent first, then by brightness: stable and easy to read.
    palette.sort(key=lambda c: (-1,) if c is None else (sum(c), c))
    assert len(palette) <= max_colours, f"{name}: {len(palette)} colours"
    char = {colour: XPM_CHARS[i] for i, colour in enumerate(palette)}
    lines = [f'"{width} {height} {len(palette)} 1",']
    for colour in palette:
        value = "None" if colour is None else "#%02X%02X%02X" % colour
        lines.append(f'"{char[colour]} c {value}",')
    for row in pixels:
        lines.append('"' + "".join(char[c] for c in row) + '",')
    lines[-1] = lines[-1].rstrip(",")
    return "/* XPM */\nstatic const char* const %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def blank(width, height, colour=NONE):
    return [[colour] * width for _ in range(height)]


# --- the egg --------------------------------------------------------------


class Egg:
    """An upright egg in pixel coordinates: widest at (cx, cy), half width a,
    reaching `top` pixels up and `bottom` pixels down from the widest row."""

    def __init__(self, cx, cy, a, top, bottom):
        self.cx, self.cy, self.a, self.top, self.bottom = cx, cy, a, top, bottom

    def b(self, dy):
        return self.top if dy < 0 else self.bottom

    def inside(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return (dx / self.a) ** 2 + (dy / self.b(dy)) ** 2 <= 1.0

    def coverage(self, px, py, n=4):
        hits = 0
        for i in range(n):
            for j in range(n):
                if self.inside(px + (i + 0.5) / n, py + (j + 0.5) / n):
                    hits += 1
        return hits / (n * n)

    def normal(self, x, y):
        """Surface normal of the ellipsoid half under (x, y); z faces the viewer."""
        dx, dy = x - self.cx, y - self.cy
        a, b = self.a, self.b(dy)
        zz = max(0.0, 1.0 - (dx / a) ** 2 - (dy / b) ** 2)
        nx, ny, nz = dx / (a * a), dy / (b * b), math.sqrt(zz) / a
        length = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
        return nx / length, ny / length, nz / length

    def half_width(self, y):
        dy = y - self.cy
        return self.a * math.sqrt(max(0.0, 1.0 - (dy / self.b(dy)) ** 2))


def normalise(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def trim_tips(inside):
    """Drops a lone top or bottom row much narrower than its neighbour, which
    would stick out of the egg as a nub."""
    rows = {}
    for x, y in inside:
        rows.setdefault(y, []).append(x)
    for edge, neighbour in ((min(rows), min(rows) + 1), (max(rows), max(rows) - 1)):
        if len(rows[edge]) * 2 < len(rows.get(neighbour, [])) and len(rows[edge]) < 3:
            inside -= {(x, edge) for x in rows[edge]}
    return inside


def shade_egg(size, egg, light, highlight=None, ambient=0.12, flat_bottom=None):
    """Renders the lit egg; returns the pixel grid and the set of inside pixels.

    `highlight` is (x, y, rx, ry) of the white gloss spot; a pink rim around it
    blends it into the red."""
    light = normalise(light)
    inside = set()
    for py in range(size):
        for px in range(size):
            if flat_bottom is not None and py > flat_bottom:
                continue
            if egg.coverage(px, py) >= 0.5:
                inside.add((px, py))
    inside = trim_tips(inside)
    pixels = blank(size, size)
    level = {}
    for px, py in inside:
        n = egg.normal(px + 0.5, py + 0.5)
        diffuse = max(0.0, sum(a * b for a, b in zip(n, light)))
        value = ambient + (1.0 - ambient) * diffuse
        level[(px, py)] = min(len(BODY) - 1, int(value * len(BODY)))
    # A rim one step darker keeps the egg apart from light and dark backgrounds.
    for px, py in inside:
        if any((px + dx, py + dy) not in inside for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
            level[(px, py)] = max(0, level[(px, py)] - 1)
    for (px, py), index in level.items():
        pixels[py][px] = BODY[index]
    if highlight:
        hx, hy, rx, ry = highlight
        for px, py in inside:
            d = ((px + 0.5 - hx) / rx) ** 2 + ((py + 0.5 - hy) / ry) ** 2
            if d <= 1.0:
                pixels[py][px] = WHITE
            elif d <= 2.2:
                pixels[py][px] = RAMP[6]
            elif d <= 4.0 and level[(px, py)] >= 3:
                pixels[py][px] = RAMP[5]
    return pixels, inside


def draw_band(pixels, inside, egg, centre, thickness, colour, dot_gap, bulge, dot_size=1):
    """A band around the egg, bowed down by `bulge` at the front as seen from
    slightly above, with a row of white dots along it."""
    size = len(pixels)
    a = egg.half_width(centre)

    def bow(x):
        return round(bulge * math.sqrt(max(0.0, 1.0 - (x / a) ** 2)))

    top = round(centre - thickness / 2.0)
    for px in range(size):
        x = px + 0.5 - egg.cx
        for py in range(top + bow(x), top + bow(x) + thickness):
            if (px, py) in inside:
                pixels[py][px] = colour
    # Dots evenly spaced from the middle out, none on the band's very ends.
    dot_top = top + (thickness - dot_size) // 2
    k = 0
    while True:
        offset = k * dot_gap
        if offset + dot_size + 1 > a:
            break
        for sign in (1, -1) if k else (1,):
            x0 = egg.cx + sign * offset - dot_size / 2.0
            px0 = math.floor(x0 + 0.5)
            for px in range(px0, px0 + dot_size):
                for py in range(dot_top, dot_top + dot_size):
                    y = py + bow(px + 0.5 - egg.cx)
                    if (px, y) in inside and (px - 1, y) in inside and (px + 1, y) in inside:
                        pixels[y][px] = WHITE
        k += 1


def egg_icon(size):
    s = size / 48.0
    egg = Egg(cx=size / 2.0, cy=size * 0.585, a=size * 0.36, top=size * 0.56, bottom=size * 0.405)
    highlight = (size * 0.63, size * 0.25, 3.2 * s, 5.0 * s) if size > 16 else (10.2, 4.5, 0.9, 1.6)
    pixels, inside = shade_egg(size, egg, light=(0.6, -0.55, 0.6), highlight=highlight)
    thickness, gap, dot = {16: (2, 3, 1), 32: (3, 4, 1), 48: (4, 6, 2)}[size]
    draw_band(pixels, inside, egg, centre=egg.cy - 0.5 * s, thickness=thickness, colour=SEAM,
              dot_gap=gap, bulge=1.5 * s, dot_size=dot)
    return pixels


def kitchen_timer(light, highlight):
    size = 32
    egg = Egg(cx=16.0, cy=18.0, a=11.4, top=17.6, bottom=13.6)
    pixels, inside = shade_egg(size, egg, light=light, highlight=highlight, flat_bottom=30)
    # Standing upright: a flat foot in the darkest red.
    for px in range(size):
        if (px, 30) in inside:
            pixels[30][px] = RAMP[0]
    draw_band(pixels, inside, egg, centre=17.0, thickness=4, colour=BLACK, dot_gap=4, bulge=1.4)
    return pixels


# --- glyphs ---------------------------------------------------------------

GLYPH_COLOURS = {
    ".": OLIVE,
    "k": BLACK,
    "g": GREY,
    "w": WHITE,
    "c": CYAN,
}


def grid(rows, colours=GLYPH_COLOURS):
    pixels = [[colours[ch] for ch in row] for row in rows]
    return pixels


def embossed(normal, shapes, raised=None, background=OLIVE):
    """The disabled look: every shape pixel grey, the `raised` ones (default:
    all shapes) with a white copy one pixel down and right wherever that falls
    on the background."""
    h, w = len(normal), len(normal[0])
    out = blank(w, h, background)
    for y in range(h):
        for x in range(w):
            if normal[y][x] in (raised or shapes) and x + 1 < w and y + 1 < h:
                if normal[y + 1][x + 1] not in shapes:
                    out[y + 1][x + 1] = WHITE
    for y in range(h):
        for x in range(w):
            if normal[y][x] in shapes:
                out[y][x] = GREY
    return out


def greyed(normal, shapes, background=OLIVE):
    h, w = len(normal), len(normal[0])
    return [[GREY if normal[y][x] in shapes else background for x in range(w)] for y in range(h)]


def side_by_side(left, right):
    return [l + r for l, r in zip(left, right)]


# Two notes under a hollow beam and a third one, on a five-line staff that
# has bar lines at both ends.
SOUND = [
    "................",
    "....kkkkkk......",
    "....k....k......",
    "....kkkkkk......",
    "....k....k...k..",
    "kgggkggggkgggkgk",
    "k...k....k...k.k",
    "kgggkggggkgkkkgk",
    "k...k....k.kkk.k",
    "kgggkggkkkgggggk",
    "k...k..kkk.....k",
    "kgkkkggggggggggk",
    "k.kkk..........k",
    "kggggggggggggggk",
    "................",
    "................",
]

HELP = [
    "................",
    "................",
    ".....gkkkg......",
    "....kkkkkkk.....",
    "...kkkg.gkkk....",
    "...kkk...kkk....",
    ".........kkk....",
    "........gkkg....",
    ".......kkkg.....",
    "......gkkg......",
    "......kkk.......",
    "......kkk.......",
    "................",
    "......kkk.......",
    "......kkk.......",
    "................",
]


def button_frame(inner):
    """The 15x15 button picture in the top-left of a 16x16 image: cyan outline,
    black frame, white bevel top and left, grey bevel right and bottom, and
    `inner` (9 rows of 9) on the face."""
    rows = []
    rows.append("ccccccccccccccc.")
    rows.append("ckkkkkkkkkkkkkc.")
    rows.append("ckwwwwwwwwwwgkc.")
    for line in inner:
        rows.append("ckw" + line + "gkc.")
    rows.append("ckwggggggggggkc.")
    rows.append("ckkkkkkkkkkkkkc.")
    rows.append("ccccccccccccccc.")
    rows.append("................")
    assert len(rows) == 16 and all(len(r) == 16 for r in rows)
    return rows


PLAY = [
    ".........",
    "...k.....",
    "...kk....",
    "...kkk...",
    "...kkkk..",
    "...kkk...",
    "...kk....",
    "...k.....",
    ".........",
]

STOP = [
    ".........",
    ".........",
    "..kkkkk..",
    "..kkkkk..",
    "..kkkkk..",
    "..kkkkk..",
    "..kkkkk..",
    ".........",
    ".........",
]


def button_disabled(normal):
    """Frame and sign in grey with white, no cyan: the face's bevels stay, the
    black lines go grey and get a white shadow."""
    h, w = len(normal), len(normal[0])
    out = [[OLIVE if c == CYAN else c for c in row] for row in normal]
    for y in range(h):
        for x in range(w):
            if normal[y][x] == BLACK:
                out[y][x] = GREY
                if x + 1 < w and y + 1 < h and normal[y + 1][x + 1] in (OLIVE, CYAN):
                    out[y + 1][x + 1] = WHITE
    return out


def glyphs():
    sound = grid(SOUND)
    help_ = grid(HELP)
    start = grid(button_frame(PLAY))
    stop = grid(button_frame(STOP))
    return {
        "sound": side_by_side(sound, embossed(sound, (BLACK, GREY), raised=(BLACK,))),
        "help": side_by_side(help_, greyed(help_, (BLACK, GREY))),
        "start": side_by_side(start, button_disabled(start)),
        "stop": side_by_side(stop, button_disabled(stop)),
    }


# --- OK check mark --------------------------------------------------------

def segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def ok_picture():
    """A green check mark on olive with a dark green edge and a lighter upper
    edge, and its embossed grey twin."""
    size = 18
    stroke = [(2.6, 9.6), (6.6, 13.4), (15.2, 4.6)]
    normal = blank(size, size, OLIVE)
    body = set()
    for y in range(size):
        for x in range(size):
            d = min(segment_distance(x + 0.5, y + 0.5, stroke[i], stroke[i + 1]) for i in range(2))
            if d <= 1.25:
                body.add((x, y))
                normal[y][x] = GREEN
            elif d <= 1.95:
                normal[y][x] = DARK_GREEN
    for x, y in body:
        if (x, y - 1) not in body and (x - 1, y) not in body or (x, y - 1) not in body and (x + 1, y) not in body:
            normal[y][x] = LIGHT_GREEN
    return side_by_side(normal, embossed(normal, (GREEN, LIGHT_GREEN)))


# --- scalable egg ---------------------------------------------------------


def egg_svg():
    # Same proportions as the pixel egg: widest row at 58.5 % of the height.
    cx, cy, a, top, bottom = 128, 149.8, 90.9, 144.6, 103.7
    dots = []
    for k in range(-4, 5):
        angle = math.radians(k * 17)
        x = cx + a * math.sin(angle)
        y = cy + 6 * math.cos(angle)
        r = 5.2 * max(0.35, math.cos(angle))
        dots.append(
            f'  <ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{r * math.cos(angle):.1f}" ry="{r:.1f}" fill="#fff"/>'
        )
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-License-Identifier: MIT -->
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <radialGradient id="body" cx="0.68" cy="0.28" r="0.8">
      <stop offset="0" stop-color="#ff6a6a"/>
      <stop offset="0.3" stop-color="#e42a2a"/>
      <stop offset="0.7" stop-color="#b00c0c"/>
      <stop offset="1" stop-color="#600000"/>
    </radialGradient>
    <radialGradient id="gloss" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#fff" stop-opacity="0.95"/>
      <stop offset="1" stop-color="#fff" stop-opacity="0"/>
    </radialGradient>
    <clipPath id="shape">
      <path id="egg" d="M {cx - a},{cy} A {a},{top} 0 0 1 {cx + a},{cy} A {a},{bottom} 0 0 1 {cx - a},{cy} Z"/>
    </clipPath>
  </defs>
  <path d="M {cx - a},{cy} A {a},{top} 0 0 1 {cx + a},{cy} A {a},{bottom} 0 0 1 {cx - a},{cy} Z"
        fill="url(#body)" stroke="#500000" stroke-width="3"/>
  <g clip-path="url(#shape)">
    <path d="M {cx - a - 2},{cy - 11} Q {cx},{cy + 1} {cx + a + 2},{cy - 11} L {cx + a + 2},{cy + 13} Q {cx},{cy + 25} {cx - a - 2},{cy + 13} Z"
          fill="#380808"/>
  </g>
{chr(10).join(dots)}
  <ellipse cx="164" cy="58" rx="20" ry="30" transform="rotate(28 164 58)" fill="url(#gloss)"/>
</svg>
"""


# --- main -----------------------------------------------------------------


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "pictures")
    os.makedirs(out, exist_ok=True)
    files = {}
    for size in (16, 32, 48):
        files[f"egg{size}"] = egg_icon(size)
    # Help window: lit from the left, so its right side falls into shadow.
    files["timer_help"] = kitchen_timer(light=(-0.6, -0.35, 0.7), highlight=None)
    # About window: lit from the upper right, a highlight near the top.
    files["timer_about"] = kitchen_timer(light=(0.45, -0.75, 0.55), highlight=(17.5, 7.0, 2.0, 2.8))
    for name, pixels in glyphs().items():
        files[f"glyph_{name}"] = pixels
    files["ok"] = ok_picture()
    for name, pixels in files.items():
        with open(os.path.join(out, name + ".xpm"), "w", encoding="ascii", newline="\n") as f:
            f.write(xpm_text(name, pixels))
    with open(os.path.join(out, "naksuri.svg"), "w", encoding="ascii", newline="\n") as f:
        f.write(egg_svg())


if __name__ == "__main__":
    main()
