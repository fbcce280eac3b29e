#!/usr/bin/python3
"""Makes every committed art, font, particle, sound and data file under res/.

Run from the repository root:  python3 tools/make_assets.py [--out DIR] [--check]

Output is deterministic (fixed seeds, no timestamps, no PNG metadata, fixed lame
options), so running it twice gives byte-identical files. --check builds into a
temporary folder, validates the result and compares it byte for byte with res/.
"""

import argparse
import filecmp
import json
import math
import os
import plistlib
import random
import shlex
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

try:
    from PIL import Image, ImageDraw, ImageFilter, ImageFont
except ImportError:  # another python3 on PATH; Debian's has Pillow
    if sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise SystemExit("make_assets: Pillow is missing; install python3-pil (scripts/install-deps)")

ROOT = Path(__file__).resolve().parent.parent
FONT_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
SS = 4  # supersampling factor: shapes are drawn at 4x and reduced with LANCZOS
RATE = 44100

# Geometry shared with the game code: a tile's top face is 96 x 56, faces hang 100 deep.
TILE_W, TILE_H, DEPTH = 96, 56, 100
PLATFORM_W, PLATFORM_TOP_H = 816, 476

# Neutral greys for the tintable faces; the code multiplies them by the theme colour.
TOP_GREY = (255, 238)  # top -> bottom of a top face
LEFT_GREY = (208, 192)
RIGHT_GREY = (158, 142)


# ----------------------------------------------------------------------------- image helpers


def sup(points):
    """Final-pixel coordinates -> 4x canvas coordinates (Pillow samples pixel centres)."""
    return [(x * SS - 0.5, y * SS - 0.5) for x, y in points]


def vgradient(w, h, top, bottom, y0=0, y1=None):
    """RGB image w x h whose colour runs from top (at row y0) to bottom (at row y1)."""
    y1 = h if y1 is None else y1
    col = Image.new("RGB", (1, h))
    span = max(1, y1 - y0 - 1)
    px = []
    for y in range(h):
        t = min(1.0, max(0.0, (y - y0) / span))
        px.append(tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    col.putdata(px)
    return col.resize((w, h), Image.NEAREST)


def grey(v):
    return (v, v, v)


def fill_poly(canvas, points, fill):
    """Paints a polygon (final-pixel coordinates) on a 4x canvas; fill is a colour or an image."""
    mask = Image.new("L", canvas.size, 0)
    ImageDraw.Draw(mask).polygon(sup(points), fill=255)
    if isinstance(fill, Image.Image):
        layer = fill.convert("RGBA")
    else:
        layer = Image.new("RGBA", canvas.size, fill if len(fill) == 4 else fill + (255,))
    canvas.paste(layer, (0, 0), mask)


def bleed(img):
    """Gives fully transparent pixels the colour of their neighbours, so that filtered
    drawing with straight alpha shows no dark fringe at the edges."""
    alpha = img.getchannel("A")
    if alpha.getextrema()[0] > 0:
        return img
    out = img.copy()
    hole = alpha.point(lambda v: 255 if v == 0 else 0)
    for radius in (6, 2):  # the small radius last: nearest colours win next to the edge
        spread = img.convert("RGBa").filter(ImageFilter.GaussianBlur(radius)).convert("RGBA")
        spread.putalpha(0)
        out.paste(spread, (0, 0), hole)
    out.putalpha(alpha)
    return out


def reduce(canvas, size=None):
    size = size or (canvas.width // SS, canvas.height // SS)
    return canvas.resize(size, Image.LANCZOS)


def radial_alpha(w, h, cx, cy, rx, ry, peak, power=1.5, rgb=(255, 255, 255)):
    """RGBA image (drawn at 4x, reduced) with a soft ellipse: alpha peak at the centre, 0 at the rim."""
    big = Image.new("RGBA", (w * SS, h * SS), rgb + (0,))
    px = []
    for j in range(h * SS):
        y = (j + 0.5) / SS
        for i in range(w * SS):
            x = (i + 0.5) / SS
            r2 = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            a = peak * (1.0 - r2) ** power if r2 < 1.0 else 0.0
            px.append(rgb + (round(a),))
    big.putdata(px)
    return reduce(big)


# ----------------------------------------------------------------------------- tiles


def rhombus(w, h, ox=0, oy=0):
    return [(ox + w / 2, oy), (ox + w, oy + h / 2), (ox + w / 2, oy + h), (ox, oy + h / 2)]


def draw_block(canvas, ox, oy, w, h, depth, top, left, right, overlap=1.0):
    """An isometric block on a 4x canvas: side faces first, top face over them.
    The side faces reach `overlap` px under the top face so that no seam shows."""
    hw, hh = w / 2, h / 2
    full_h = int(math.ceil(oy + h + depth)) + 1
    lf = [(ox, oy + hh - overlap), (ox + hw, oy + h - overlap),
          (ox + hw, oy + h + depth), (ox, oy + hh + depth)]
    rf = [(ox + hw, oy + h - overlap), (ox + w, oy + hh - overlap),
          (ox + w, oy + hh + depth), (ox + hw, oy + h + depth)]
    size = canvas.size
    grad = lambda c: vgradient(size[0], size[1], c[0], c[1], int((oy + hh) * SS),
                               int(full_h * SS))
    fill_poly(canvas, lf, grad(left))
    fill_poly(canvas, rf, grad(right))
    fill_poly(canvas, rhombus(w, h, ox, oy),
              vgradient(size[0], size[1], top[0], top[1], int(oy * SS), int((oy + h) * SS)))


def make_tiles(out):
    # Top face: rhombus filling the 96 x 56 box exactly.
    c = Image.new("RGBA", (TILE_W * SS, TILE_H * SS), grey(255) + (0,))
    fill_poly(c, rhombus(TILE_W, TILE_H),
              vgradient(c.width, c.height, grey(TOP_GREY[0]), grey(TOP_GREY[1])))
    save(reduce(c), out / "Sp_QvFangKuai01.png")

    # Side faces: 48 x 128; the top edge rises 1 px into the rhombus (they are drawn
    # over it) so that the two anti-aliased edges leave no gap between them.
    fw, fh = TILE_W // 2, TILE_H // 2 + DEPTH
    for name, poly, shade in (
        ("Sp_QvFangKuai02.png", [(0, -1), (fw, TILE_H / 2 - 1), (fw, fh), (0, DEPTH)], LEFT_GREY),
        ("Sp_QvFangKuai03.png", [(0, TILE_H / 2 - 1), (fw, -1), (fw, DEPTH), (0, fh)],
         RIGHT_GREY),
    ):
        c = Image.new("RGBA", (fw * SS, fh * SS), grey(shade[0]) + (0,))
        fill_poly(c, poly, vgradient(c.width, c.height, grey(shade[0]), grey(shade[1])))
        save(reduce(c), out / name)

    # Start platform: one big block, top rhombus 816 x 476 with faces 100 deep.
    c = Image.new("RGBA", (PLATFORM_W * SS, (PLATFORM_TOP_H + DEPTH) * SS), grey(255) + (0,))
    draw_block(c, 0, 0, PLATFORM_W, PLATFORM_TOP_H, DEPTH,
               (grey(TOP_GREY[0]), grey(TOP_GREY[1] + 4)),
               (grey(LEFT_GREY[0]), grey(LEFT_GREY[1])),
               (grey(RIGHT_GREY[0]), grey(RIGHT_GREY[1])))
    save(reduce(c), out / "Sp_QvFangKuai04.png")


# ----------------------------------------------------------------------------- ball, gem


def shaded_disc(size, r):
    """A white disc with soft shading, lit from the upper left (tinted by the code)."""
    cx = cy = size / 2
    lx, ly = cx - 0.3 * r, cy - 0.35 * r  # light comes from the upper left
    big = Image.new("RGBA", (size * SS, size * SS), grey(255) + (0,))
    px = []
    for j in range(size * SS):
        y = (j + 0.5) / SS
        for i in range(size * SS):
            x = (i + 0.5) / SS
            d = math.hypot(x - cx, y - cy)
            t = min(1.0, math.hypot(x - lx, y - ly) / (1.3 * r))
            v = 255 - 46 * t ** 2.2 - 10 * max(0.0, (d / r - 0.86) / 0.14)
            v = round(max(0.0, v))
            px.append((v, v, v, 255 if d <= r else 0))
    big.putdata(px)
    return reduce(big)


def make_ball(out):
    size, r = 38, 17.0
    save(shaded_disc(size, r), out / "Sp_QvJueSe01.png")

    spot = radial_alpha(size, size, 13.0, 12.0, 5.5, 4.2, 235, power=1.6)
    save(spot, out / "Sp_QvJueSe00.png")


def make_gem(out):
    w, h = 30, 36
    top = [(7, 3), (15, 3), (23, 3)]
    gir = [(1, 13), (10, 13), (20, 13), (29, 13)]
    cul = (15, 34)
    facets = [
        ([top[0], gir[1], gir[0]], (250, 128, 206)),
        ([top[0], top[1], gir[1]], (255, 184, 228)),
        ([top[1], gir[2], gir[1]], (252, 150, 216)),
        ([top[1], top[2], gir[2]], (255, 198, 234)),
        ([top[2], gir[3], gir[2]], (214, 62, 160)),
        ([gir[0], gir[1], cul], (226, 70, 170)),
        ([gir[1], gir[2], cul], (244, 104, 192)),
        ([gir[2], gir[3], cul], (170, 30, 126)),
    ]
    c = Image.new("RGBA", (w * SS, h * SS), (230, 80, 180, 0))
    for poly, col in facets:
        fill_poly(c, poly, col)
    # A small glint on the brightest facet.
    fill_poly(c, [(11, 5.2), (13.5, 5.2), (11.6, 9.0)], (255, 245, 252))
    save(reduce(c), out / "Sp_QvZhuanShi01.png")

    # Shadow: 36 x 64, soft ellipse 28 x 8 centred 28 px below the image centre so
    # that it lands on the tile's centre and still fits inside the image.
    shadow = radial_alpha(36, 64, 18.0, 60.0, 14.0, 4.0, 120, power=1.4, rgb=(20, 20, 30))
    save(shadow, out / "Sp_QvYinZi01.png")


# ----------------------------------------------------------------------------- scenery


def draw_ball(canvas, cx, cy, r, colour):
    """A shaded ball on a 4x canvas (final-pixel coordinates)."""
    d = ImageDraw.Draw(canvas)
    rim = tuple(round(v * 0.82) for v in colour)
    d.ellipse([(cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS], fill=rim + (255,))
    ri = r * 0.86
    d.ellipse([(cx - ri - r * 0.06) * SS, (cy - ri - r * 0.08) * SS,
               (cx + ri - r * 0.06) * SS, (cy + ri - r * 0.08) * SS], fill=colour + (255,))
    hr = r * 0.28
    hx, hy = cx - r * 0.35, cy - r * 0.38
    d.ellipse([(hx - hr) * SS, (hy - hr * 0.8) * SS, (hx + hr) * SS, (hy + hr * 0.8) * SS],
              fill=(255, 255, 255, 200))


def tint(rgb, k):
    return tuple(round(v * k) for v in rgb)


def draw_path(canvas, x0, y0, scale, steps, colour, depth=None):
    """A zig-zag of small blocks going up the canvas, drawn back to front; returns the
    top-vertex points so callers can set a ball on them."""
    w, h = TILE_W * scale, TILE_H * scale
    dx, dy = 47 * scale, 27 * scale
    depth = DEPTH * scale * 0.6 if depth is None else depth
    points = [(x0, y0)]
    for s in steps:
        px, py = points[-1]
        points.append((px + s * dx, py - dy))
    for px, py in reversed(points):
        draw_block(canvas, px - w / 2, py, w, h, depth,
                   (tint(colour, 1.0), tint(colour, 0.96)),
                   (tint(colour, 0.80), tint(colour, 0.74)),
                   (tint(colour, 0.60), tint(colour, 0.55)), overlap=0.6)
    return points


def make_launch(out):
    w, h = 640, 1136
    c = vgradient(w * SS, h * SS, (253, 236, 222), (246, 178, 170)).convert("RGBA")
    font = ImageFont.truetype(FONT_BOLD, 112 * SS)
    d = ImageDraw.Draw(c)
    d.text((w / 2 * SS, 330 * SS + 7 * SS), "ISO RUN", font=font, anchor="mm",
           fill=(255, 255, 255, 255))
    d.text((w / 2 * SS, 330 * SS), "ISO RUN", font=font, anchor="mm", fill=(222, 88, 98, 255))
    pts = draw_path(c, w / 2 - 47 * 1.3 * 1.5, 820, 1.3, [1, 1, 1, -1, -1, 1, 1],
                    (255, 250, 246))
    bx, by = pts[3]
    draw_ball(c, bx, by + TILE_H * 1.3 / 2 - 24, 22, (232, 96, 104))
    save(reduce(c), out / "Default-568h.png")


def make_icon(out):
    s = 100
    c = Image.new("RGBA", (s * SS, s * SS), (240, 110, 110, 0))
    grad = vgradient(s * SS, s * SS, (255, 168, 120), (226, 72, 118)).convert("RGBA")
    mask = Image.new("L", c.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, s * SS - 1, s * SS - 1], radius=22 * SS,
                                           fill=255)
    c.paste(grad, (0, 0), mask)
    layer = Image.new("RGBA", c.size, (0, 0, 0, 0))
    pts = draw_path(layer, 36, 58, 0.36, [1, 1, -1, 1], (255, 252, 248))
    bx, by = pts[2]
    draw_ball(layer, bx, by + TILE_H * 0.36 / 2 - 8, 7.5, (255, 104, 96))
    c.alpha_composite(Image.composite(layer, Image.new("RGBA", c.size, (0, 0, 0, 0)), mask))
    save(reduce(c), out / "Icon-100.png")


def make_banners(out):
    w, h = 110, 36
    c = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(c)
    d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=h * SS // 2, fill=(0, 0, 0, 150))
    font = ImageFont.truetype(FONT_BOLD, 20 * SS)
    d.text((w / 2 * SS, h / 2 * SS), "SCORE", font=font, anchor="mm", fill=(255, 255, 255, 255))
    save(reduce(c), out / "Sp_YbBeiJing02.png")

    w, h = 200, 120
    c = Image.new("RGBA", (w * SS, h * SS), (255, 255, 255, 0))
    d = ImageDraw.Draw(c)
    d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=16 * SS, fill=(214, 214, 218, 255))
    inner = vgradient((w - 6) * SS, (h - 6) * SS, (255, 255, 255), (246, 246, 248)).convert("RGBA")
    m = Image.new("L", inner.size, 0)
    ImageDraw.Draw(m).rounded_rectangle([0, 0, inner.width - 1, inner.height - 1],
                                        radius=13 * SS, fill=255)
    c.paste(inner, (3 * SS, 3 * SS), m)
    save(reduce(c), out / "Sp_YbBeiJing01.png")


def make_particle_textures(out):
    save(radial_alpha(32, 32, 16, 16, 15.5, 15.5, 255, power=2.0), out / "xiaoshi01.png")
    save(radial_alpha(32, 32, 16, 16, 15.5, 15.5, 255, power=1.2), out / "baoza01.png")


# ----------------------------------------------------------------------------- UI art

FONT_CN = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# The UI palette: the coral of the launch image, the lagoon and meadow tile colours, a
# warm gold, and a slate for secondary actions. Each colour has a darker lip under it.
CORAL = ((240, 112, 118), (226, 88, 98), (186, 62, 76))
TEAL = ((84, 190, 206), (60, 168, 188), (38, 126, 146))
GOLD = ((255, 200, 88), (250, 174, 52), (206, 128, 30))
GREEN = ((110, 206, 130), (80, 186, 108), (50, 144, 80))
SLATE = ((150, 156, 170), (124, 130, 146), (88, 94, 110))
WHITE = (255, 255, 255, 255)
INK = (64, 64, 76)


def font(size, cn=False):
    return ImageFont.truetype(FONT_CN if cn else FONT_BOLD, round(size * SS))


def canvas(w, h, rgb=(255, 255, 255)):
    return Image.new("RGBA", (round(w * SS), round(h * SS)), rgb + (0,))


def box4(x0, y0, x1, y1):
    return [x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1]


def paste_masked(c, fill, mask):
    layer = fill.convert("RGBA") if isinstance(fill, Image.Image) else \
        Image.new("RGBA", c.size, fill if len(fill) == 4 else fill + (255,))
    c.paste(layer, (0, 0), mask)


def round_rect(c, x0, y0, x1, y1, r, fill):
    """A rounded rectangle in final-pixel coordinates; fill is a colour or a (top, bottom)
    pair that shades it from top to bottom."""
    m = Image.new("L", c.size, 0)
    ImageDraw.Draw(m).rounded_rectangle(box4(x0, y0, x1, y1), radius=r * SS, fill=255)
    if isinstance(fill[0], tuple):
        fill = vgradient(c.width, c.height, fill[0], fill[1], int(y0 * SS), int(y1 * SS))
    paste_masked(c, fill, m)


def disc(c, cx, cy, r, fill):
    m = Image.new("L", c.size, 0)
    ImageDraw.Draw(m).ellipse(box4(cx - r, cy - r, cx + r, cy + r), fill=255)
    if isinstance(fill[0], tuple):
        fill = vgradient(c.width, c.height, fill[0], fill[1], int((cy - r) * SS),
                         int((cy + r) * SS))
    paste_masked(c, fill, m)


def text(c, x, y, s, size, fill=WHITE, cn=False, anchor="mm"):
    # The Chinese face has no bold; a thin stroke gives it the weight of the English one.
    ImageDraw.Draw(c).text((x * SS, y * SS), s, font=font(size, cn), anchor=anchor, fill=fill,
                           stroke_width=round(size * SS * 0.03) if cn else 0, stroke_fill=fill)


def fit_text(s, size, width, cn=False):
    """The largest font size up to `size` at which `s` is at most `width` px wide."""
    while size > 8 and font(size, cn).getlength(s) / SS > width:
        size -= 1
    return size


def stroke(c, points, width, fill=WHITE):
    """A polyline with round caps and joints (final-pixel coordinates)."""
    d = ImageDraw.Draw(c)
    pts = [(x * SS, y * SS) for x, y in points]
    d.line(pts, fill=fill, width=round(width * SS), joint="curve")
    r = width / 2
    for x, y in (points[0], points[-1]):
        d.ellipse(box4(x - r, y - r, x + r, y + r), fill=fill)


def poly(c, points, fill=WHITE):
    ImageDraw.Draw(c).polygon([(x * SS, y * SS) for x, y in points], fill=fill)


def arc(c, cx, cy, r, start, end, width, fill=WHITE):
    ImageDraw.Draw(c).arc(box4(cx - r, cy - r, cx + r, cy + r), start, end, fill=fill,
                          width=round(width * SS))


# Icons, drawn white around (cx, cy) at a unit of k px (the icons are designed on a 40-unit grid).


def icon_star(c, cx, cy, k):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = (19 if i % 2 == 0 else 8.2) * k
        pts.append((cx + r * math.cos(a), cy + 1.5 * k + r * math.sin(a)))
    poly(c, pts)


def icon_speaker(c, cx, cy, k, on):
    x = cx - 6 * k
    poly(c, [(x - 12 * k, cy - 6 * k), (x - 4 * k, cy - 6 * k), (x + 6 * k, cy - 14 * k),
             (x + 6 * k, cy + 14 * k), (x - 4 * k, cy + 6 * k), (x - 12 * k, cy + 6 * k)])
    if on:
        for r in (8, 15):
            arc(c, x + 6 * k, cy, r * k, -48, 48, 3.4 * k)
    else:
        stroke(c, [(x + 11 * k, cy - 7 * k), (x + 25 * k, cy + 7 * k)], 3.6 * k)
        stroke(c, [(x + 11 * k, cy + 7 * k), (x + 25 * k, cy - 7 * k)], 3.6 * k)


def icon_grid(c, cx, cy, k):
    for dx in (-1, 1):
        for dy in (-1, 1):
            x, y = cx + dx * 8.5 * k, cy + dy * 8.5 * k
            round_rect(c, x - 6.5 * k, y - 6.5 * k, x + 6.5 * k, y + 6.5 * k, 2.5 * k,
                       (255, 255, 255))


def icon_bag(c, cx, cy, k):
    arc(c, cx, cy - 7 * k, 7 * k, 180, 360, 3.2 * k)
    round_rect(c, cx - 14 * k, cy - 6 * k, cx + 14 * k, cy + 17 * k, 4 * k, (255, 255, 255))


def icon_arrow_left(c, cx, cy, k):
    stroke(c, [(cx + 14 * k, cy), (cx - 12 * k, cy)], 5 * k)
    stroke(c, [(cx - 1 * k, cy - 12 * k), (cx - 13 * k, cy), (cx - 1 * k, cy + 12 * k)], 5 * k)


def icon_replay(c, cx, cy, k):
    r, start = 13 * k, -60
    arc(c, cx, cy, r, start, 215, 5 * k)
    a = math.radians(start)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    dx, dy = math.sin(a), -math.cos(a)  # the way the arrow turns at its head
    nx, ny = math.cos(a), math.sin(a)
    poly(c, [(ex + dx * 8 * k, ey + dy * 8 * k),
             (ex - dx * 2 * k + nx * 7.5 * k, ey - dy * 2 * k + ny * 7.5 * k),
             (ex - dx * 2 * k - nx * 7.5 * k, ey - dy * 2 * k - ny * 7.5 * k)])


def icon_bars(c, cx, cy, k):
    for dx, h in ((-11, 14), (0, 26), (11, 19)):
        round_rect(c, cx + (dx - 4.5) * k, cy + (14 - h) * k, cx + (dx + 4.5) * k, cy + 14 * k,
                   1.5 * k, (255, 255, 255))


def icon_share(c, cx, cy, k):
    a, b, d = (cx + 11 * k, cy - 11 * k), (cx - 11 * k, cy), (cx + 11 * k, cy + 11 * k)
    stroke(c, [a, b, d], 3.2 * k)
    for x, y in (a, b, d):
        disc(c, x, y, 6 * k, (255, 255, 255))


def icon_home(c, cx, cy, k):
    poly(c, [(cx, cy - 17 * k), (cx + 18 * k, cy), (cx - 18 * k, cy)])
    poly(c, [(cx - 12 * k, cy - 2 * k), (cx + 12 * k, cy - 2 * k), (cx + 12 * k, cy + 15 * k),
             (cx + 4 * k, cy + 15 * k), (cx + 4 * k, cy + 5 * k), (cx - 4 * k, cy + 5 * k),
             (cx - 4 * k, cy + 15 * k), (cx - 12 * k, cy + 15 * k)])


def icon_play(c, cx, cy, k):
    m = Image.new("L", c.size, 0)
    ImageDraw.Draw(m).polygon([((cx - 9 * k) * SS, (cy - 15 * k) * SS),
                               ((cx + 16 * k) * SS, cy * SS),
                               ((cx - 9 * k) * SS, (cy + 15 * k) * SS)], fill=255)
    # Slightly rounded corners: blur the mask at 4x and cut it again.
    m = m.filter(ImageFilter.GaussianBlur(2.5 * k * SS / 4)).point(lambda v: 255 if v > 110 else 0)
    paste_masked(c, (255, 255, 255), m)


def icon_check(c, cx, cy, k):
    stroke(c, [(cx - 13 * k, cy + 1 * k), (cx - 4 * k, cy + 10 * k), (cx + 14 * k, cy - 9 * k)],
           6 * k)


def icon_cross(c, cx, cy, k):
    stroke(c, [(cx - 11 * k, cy - 11 * k), (cx + 11 * k, cy + 11 * k)], 6 * k)
    stroke(c, [(cx - 11 * k, cy + 11 * k), (cx + 11 * k, cy - 11 * k)], 6 * k)


def icon_lock(c, cx, cy, k, fill=WHITE):
    arc(c, cx, cy - 5 * k, 7 * k, 180, 360, 3.4 * k, fill)
    ImageDraw.Draw(c).rectangle(box4(cx - 8.7 * k, cy - 5.5 * k, cx - 5.3 * k, cy), fill=fill)
    ImageDraw.Draw(c).rectangle(box4(cx + 5.3 * k, cy - 5.5 * k, cx + 8.7 * k, cy), fill=fill)
    round_rect(c, cx - 12 * k, cy - 1 * k, cx + 12 * k, cy + 16 * k, 3 * k, fill)


def disc_button(size, shade, icon, pressed=False, lip=6):
    """A round push button: a shaded face over a darker lip; pressed sinks the face."""
    c = canvas(size, size, shade[1])
    r = size / 2 - lip / 2 - 1
    cx, cy = size / 2, size / 2 - lip / 2
    disc(c, cx, cy + lip, r, shade[2])
    if pressed:
        cy += lip - 1
    disc(c, cx, cy, r, (shade[0], shade[1]))
    icon(c, cx, cy, r / 20 * 0.78)
    return c


def pill_button(w, h, shade, label, size, cn=False, icon=None, pressed=False, lip=7):
    """A rounded-rectangle push button with a white label (and an icon on its left)."""
    c = canvas(w, h, shade[1])
    y0, y1 = 1, h - lip - 1
    round_rect(c, 1, y0 + lip, w - 1, y1 + lip, (y1 - y0) / 2, shade[2])
    if pressed:
        y0, y1 = y0 + lip - 1, y1 + lip - 1
    round_rect(c, 1, y0, w - 1, y1, (y1 - y0) / 2, (shade[0], shade[1]))
    cy = (y0 + y1) / 2
    if icon:
        k = (y1 - y0) / 80
        icon(c, h * 0.55, cy, k)
        left = h * 0.55 + 22 * k
        size = fit_text(label, size, w - left - h * 0.45, cn)
        text(c, (left + w - h * 0.3) / 2, cy + (0 if cn else 1), label, size, cn=cn)
    else:
        size = fit_text(label, size, w - h * 0.6, cn)
        text(c, w / 2, cy + (0 if cn else 1), label, size, cn=cn)
    return c


def title_image(w, h, label, size, cn=False, colour=(226, 88, 98)):
    """A title word in coral over a soft white offset, as on the launch image."""
    c = canvas(w, h, colour)
    size = fit_text(label, size, w - 24, cn)
    text(c, w / 2, h / 2 + 6, label, size, fill=(255, 255, 255, 255), cn=cn)
    text(c, w / 2, h / 2, label, size, fill=colour + (255,), cn=cn)
    return c


def big_ball(out):
    """The shop's ball: the small ball's shading at twice the size (white, tinted by the code)."""
    size, r = 76, 34.0
    save(shaded_disc(size, r), out / "Sp_QvJueSe01big.png")
    save(radial_alpha(size, size, 26.0, 24.0, 11.0, 8.4, 235, power=1.6),
         out / "Sp_QvJueSe00big.png")


def gem_image(w, h):
    """The pink gem of the play scene, drawn to any size (facets on a 30 x 36 grid)."""
    kx, ky = w / 30, h / 36
    p = lambda x, y: (x * kx, y * ky)
    top = [p(7, 3), p(15, 3), p(23, 3)]
    gir = [p(1, 13), p(10, 13), p(20, 13), p(29, 13)]
    cul = p(15, 34)
    c = canvas(w, h, (230, 80, 180))
    for pts, col in (
        ([top[0], gir[1], gir[0]], (250, 128, 206)), ([top[0], top[1], gir[1]], (255, 184, 228)),
        ([top[1], gir[2], gir[1]], (252, 150, 216)), ([top[1], top[2], gir[2]], (255, 198, 234)),
        ([top[2], gir[3], gir[2]], (214, 62, 160)), ([gir[0], gir[1], cul], (226, 70, 170)),
        ([gir[1], gir[2], cul], (244, 104, 192)), ([gir[2], gir[3], cul], (170, 30, 126)),
    ):
        fill_poly(c, pts, col)
    fill_poly(c, [p(11, 5.2), p(13.5, 5.2), p(11.6, 9.0)], (255, 245, 252))
    return c


def card(w, h, radius, border=(214, 214, 218), top=(255, 255, 255), bottom=(246, 246, 248),
         edge=3):
    c = canvas(w, h)
    round_rect(c, 0, 0, w, h, radius, border)
    round_rect(c, edge, edge, w - edge, h - edge, radius - edge, (top, bottom))
    return c


def make_title_art(out):
    for name, label, cn in (("Sp_QvBiaoTi01_en.png", "ISO RUN", False),
                            ("Sp_QvBiaoTi01_cn.png", "等距快跑", True)):
        save(reduce(title_image(560, 180, label, 120, cn)), out / name)
    for mode, shade, en, cn in ((1, CORAL, "CLASSIC", "经典模式"), (2, TEAL, "FORKS", "分岔模式")):
        for lang, label, is_cn in (("en", en, False), ("cn", cn, True)):
            save(reduce(pill_button(380, 112, shade, label, 50, is_cn, icon_play)),
                 out / f"Bt_QvMoShi0{mode}_{lang}.png")
    for name, shade, icon in (
        ("Bt_QvPingFen01.png", GOLD, icon_star),
        ("Bt_ShengYin01.png", SLATE, lambda c, x, y, k: icon_speaker(c, x, y, k, True)),
        ("Bt_ShengYin02.png", SLATE, lambda c, x, y, k: icon_speaker(c, x, y, k, False)),
        ("Bt_QvGengDuo01.png", TEAL, icon_grid),
        ("Bt_QvShangDian01.png", CORAL, icon_bag),
    ):
        save(reduce(disc_button(104, shade, icon)), out / name)

    # A short path with a ball, between the title and the mode buttons.
    c = canvas(360, 250, (250, 250, 250))
    pts = draw_path(c, 180 - 47 * 0.9 * 1.5, 150, 0.9, [1, 1, 1, -1, -1, 1],
                    (255, 252, 250), depth=40)
    bx, by = pts[2]
    draw_ball(c, bx, by + TILE_H * 0.9 / 2 - 16, 15, CORAL[1])
    save(reduce(c), out / "Sp_QvBiaoTi02.png")


def make_shop_art(out):
    save(reduce(disc_button(96, SLATE, icon_arrow_left)), out / "Bt_QvFanHui01.png")
    # Backdrop of the list (nine-slice, corners of 30).
    save(reduce(card(120, 120, 28, border=(220, 218, 222))), out / "Sp_QvShangDian01.png")
    # Cell button, at the size the shop draws it (185 x 95), so that any slicing keeps it.
    c = canvas(185, 95)
    round_rect(c, 0, 2, 185, 95, 20, (222, 220, 226))
    round_rect(c, 0, 0, 185, 91, 20, (230, 228, 234))
    round_rect(c, 3, 3, 182, 88, 17, ((255, 255, 255), (247, 246, 250)))
    save(reduce(c), out / "Sp_QvShangDian03.png")
    # Lock cover: a dark slate plate with room for the price (centred at x 80) and the
    # diamond (right-middle at width - 10), and a small padlock at the top left.
    c = canvas(175, 85, (60, 62, 76))
    round_rect(c, 0, 0, 175, 85, 16, ((92, 96, 114), (66, 70, 86)))
    icon_lock(c, 16, 14, 0.42, (134, 138, 156, 255))
    save(reduce(c), out / "Sp_QvShangDian02.png")
    # Selection marker: a coral ring with a check badge, lying under the ball.
    c = canvas(100, 100, CORAL[1])
    disc(c, 50, 50, 46, CORAL[1] + (255,))
    disc(c, 50, 50, 40, (255, 236, 236, 255))
    disc(c, 82, 80, 15, (255, 255, 255))
    disc(c, 82, 80, 12.5, CORAL[1])
    icon_check(c, 82, 80, 0.5)
    save(reduce(c), out / "Sp_QvShangDian04.png")
    save(reduce(gem_image(30, 34)), out / "Sp_QvZuanShi02.png")
    save(reduce(gem_image(40, 46)), out / "Sp_QvZuanShi01.png")
    big_ball(out)
    # Banner over the list: a row of ball colours on a ribbon.
    c = canvas(440, 90, CORAL[1])
    round_rect(c, 0, 6, 440, 90, 40, CORAL[2])
    round_rect(c, 0, 0, 440, 84, 40, (CORAL[0], CORAL[1]))
    for i, col in enumerate(((255, 186, 60), (150, 214, 80), (60, 170, 230), (176, 96, 220),
                             (255, 255, 255))):
        draw_ball(c, 90 + i * 65, 42, 22, col)
    save(reduce(c), out / "Sp_QvShangDian05.png")


def make_result_art(out):
    # Score plate: the score label sits at (w/2, 2h/3); the caption below it.
    c = card(400, 210, 26)
    round_rect(c, 130, 150, 270, 186, 18, (255, 236, 236))
    text(c, 200, 168, "SCORE", 24, fill=CORAL[1] + (255,))
    save(reduce(c), out / "Sp_QvFenShu01.png")
    # Best plate: the best label is centred at (200, 18); "BEST" on a coral tab at the left.
    c = canvas(290, 36)
    round_rect(c, 0, 0, 290, 36, 18, (222, 220, 226))
    round_rect(c, 2, 2, 288, 34, 16, (255, 255, 255))
    round_rect(c, 2, 2, 112, 34, 16, (CORAL[0], CORAL[1]))
    text(c, 57, 19, "BEST", 22)
    save(reduce(c), out / "Sp_QvZuiGaoFen01.png")
    c = disc_button(150, GREEN, icon_replay, lip=8)
    save(reduce(c), out / "Bt_QvKaiShi01.png")
    for name, shade, icon in (("Bt_QvPaiMing01.png", GOLD, icon_bars),
                              ("Bt_QvFenXiang01.png", TEAL, icon_share),
                              ("Bt_QvZhuYe01.png", CORAL, icon_home)):
        save(reduce(disc_button(104, shade, icon)), out / name)


def make_prompt_art(out):
    for suffix, lines, cn in (("", ("Enjoying Iso Run?", "Please rate it in the store!"), False),
                              ("CN", ("喜欢等距快跑吗？", "去商店给我们打个分吧！"), True)):
        c = card(540, 380, 30)
        round_rect(c, 0, 0, 540, 96, 30, (CORAL[0], CORAL[1]))
        ImageDraw.Draw(c).rectangle(box4(0, 60, 540, 96), fill=CORAL[1] + (255,))
        for i in range(5):
            icon_star(c, 270 + (i - 2) * 46, 48, 0.9)
        text(c, 270, 158, lines[0], 40 if not cn else 38, fill=INK + (255,), cn=cn)
        text(c, 270, 212, lines[1], 28, fill=(120, 120, 132, 255), cn=cn)
        save(reduce(c), out / f"pinfenBg{suffix}.png")
        for kind, shade, label in (("yes", GREEN, "好评" if cn else "RATE"),
                                   ("no", SLATE, "以后" if cn else "LATER")):
            for pressed in (False, True):
                img = pill_button(200, 84, shade, label, 36, cn, pressed=pressed, lip=6)
                save(reduce(img), out / f"button_{kind}{suffix}{'_P' if pressed else ''}.png")


def make_promo_art(out):
    # Drawn at twice the size; the overlay shows them at scale 0.5.
    save(reduce(disc_button(150, GREEN, icon_check, lip=10)), out / "buttonYes.png")
    save(reduce(disc_button(150, SLATE, icon_cross, lip=10)), out / "buttonNo.png")


def make_secondary_art(out):
    save(reduce(title_image(560, 180, "ISO RUN", 120, colour=(222, 110, 84))),
         out / "Sp_KdBiaoTi01.png")
    save(reduce(title_image(560, 150, "GAME OVER", 100, colour=(222, 110, 84))),
         out / "Sp_KdBeiJing03.png")
    # Score and best boxes: a caption on a rule; the number stands on the rule at x 170
    # (150 for the best), right-aligned, and "NEW" follows at x 330.
    # They lie on a teal card (nine-slice) on which the white "NEW" of a new best shows.
    for name, label in (("Sp_KdBeiJing02.png", "SCORE"), ("Sp_KdBeiJing01.png", "BEST")):
        c = canvas(320, 44)
        text(c, 4, 40, label, 26, anchor="ls")
        round_rect(c, 0, 42, 320, 44, 1, (255, 255, 255, 150))
        save(reduce(c), out / name)
    c = canvas(120, 120, TEAL[1])
    round_rect(c, 0, 6, 120, 120, 28, TEAL[2])
    round_rect(c, 0, 0, 120, 114, 28, (TEAL[0], TEAL[1]))
    save(reduce(c), out / "Sp_KdBeiJing04.png")
    warm = ((246, 132, 104), (230, 110, 84), (186, 80, 60))
    save(reduce(disc_button(150, warm, icon_play, lip=8)), out / "Bt_KdKaiShi01.png")
    for name, shade, icon in (
        ("Bt_KdPingFen01.png", GOLD, icon_star),
        ("Bt_KdShengYin_ON01.png", SLATE, lambda c, x, y, k: icon_speaker(c, x, y, k, True)),
        ("Bt_KdShengYin_OFF01.png", SLATE, lambda c, x, y, k: icon_speaker(c, x, y, k, False)),
        ("Bt_KdPaiMing01.png", GREEN, icon_bars),
        ("Bt_KdGenDuo01.png", TEAL, icon_grid),
        ("Bt_KdFenXiang01.png", warm, icon_share),
    ):
        save(reduce(disc_button(96, shade, icon)), out / name)


def make_ui_art(out):
    make_title_art(out)
    make_shop_art(out)
    make_result_art(out)
    make_prompt_art(out)
    make_promo_art(out)
    make_secondary_art(out)


# ----------------------------------------------------------------------------- bitmap fonts

GLYPHS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-.,:!?/% "


def make_font(out, name, size, stroke, tex_w):
    """A BMFont (AngelCode text format) of white glyphs from Liberation Sans Bold. A round
    stroke in the glyph colour gives the strokes their bolder, rounder look."""
    font4 = ImageFont.truetype(FONT_BOLD, size * SS)
    ascent, descent = font4.getmetrics()
    pad = stroke + 1
    base = math.ceil(ascent / SS) + pad
    line_h = base + math.ceil(descent / SS) + pad
    cells = []
    for ch in GLYPHS:
        adv = round(font4.getlength(ch) / SS) + 2 * stroke
        if ch == " ":
            cells.append((ch, None, 0, 0, adv))
            continue
        l, t, r, b = font4.getbbox(ch, anchor="ls", stroke_width=stroke * SS)
        x0, y0 = math.floor(l / SS) - 1, math.floor(t / SS) - 1
        x1, y1 = math.ceil(r / SS) + 1, math.ceil(b / SS) + 1
        big = Image.new("L", ((x1 - x0) * SS, (y1 - y0) * SS), 0)
        ImageDraw.Draw(big).text((-x0 * SS, -y0 * SS), ch, font=font4, anchor="ls",
                                 fill=255, stroke_width=stroke * SS, stroke_fill=255)
        mask = big.resize((x1 - x0, y1 - y0), Image.LANCZOS)
        # The pen origin sits `stroke` px right of the pen so that the left stroke
        # does not run into the previous glyph.
        cells.append((ch, mask, x0 + stroke, base + y0, adv))

    # Shelf packing in glyph order, 2 px apart.
    gap = 2
    x, y, row_h = gap, 0, 0
    placed = []
    for ch, mask, xo, yo, adv in cells:
        if mask is None:
            placed.append((ch, 0, 0, 0, 0, 0, 0, adv))
            continue
        if x + mask.width + gap > tex_w:
            x, y, row_h = gap, y + row_h + gap, 0
        placed.append((ch, x, y + gap, mask.width, mask.height, xo, yo, adv, mask))
        x += mask.width + gap
        row_h = max(row_h, mask.height)
    tex_h = 1
    while tex_h < y + row_h + 2 * gap:
        tex_h *= 2

    alpha = Image.new("L", (tex_w, tex_h), 0)
    for p in placed:
        if len(p) == 9:
            alpha.paste(p[8], (p[1], p[2]))
    tex = Image.new("RGBA", (tex_w, tex_h), (255, 255, 255, 0))
    tex.putalpha(alpha)
    save(tex, out / f"{name}.png", keep_rgb=True)

    lines = [
        f'info face="Liberation Sans" size={size} bold=1 italic=0 charset="" unicode=1 '
        f"stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing={gap},{gap} outline=0",
        f"common lineHeight={line_h} base={base} scaleW={tex_w} scaleH={tex_h} pages=1 "
        "packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4",
        f'page id=0 file="{name}.png"',
        f"chars count={len(placed)}",
    ]
    for ch, gx, gy, gw, gh, xo, yo, adv, *_ in placed:
        lines.append(f"char id={ord(ch):<4} x={gx:<5} y={gy:<5} width={gw:<5} height={gh:<5} "
                     f"xoffset={xo:<5} yoffset={yo:<5} xadvance={adv:<5} page=0  chnl=15")
    (out / f"{name}.fnt").write_text("\n".join(lines) + "\n", encoding="ascii")


# ----------------------------------------------------------------------------- particles


def emitter(**over):
    d = {
        "configName": "",
        "emitterType": 0,
        "maxParticles": 30,
        "duration": 0.15,
        "particleLifespan": 0.4,
        "particleLifespanVariance": 0.1,
        "angle": 90.0,
        "angleVariance": 180.0,
        "speed": 120.0,
        "speedVariance": 40.0,
        "gravityx": 0.0,
        "gravityy": 0.0,
        "radialAcceleration": 0.0,
        "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0,
        "tangentialAccelVariance": 0.0,
        "startParticleSize": 14.0,
        "startParticleSizeVariance": 4.0,
        "finishParticleSize": 3.0,
        "finishParticleSizeVariance": 1.0,
        "rotationStart": 0.0,
        "rotationStartVariance": 0.0,
        "rotationEnd": 0.0,
        "rotationEndVariance": 0.0,
        "sourcePositionVariancex": 6.0,
        "sourcePositionVariancey": 6.0,
        "maxRadius": 0.0,
        "maxRadiusVariance": 0.0,
        "minRadius": 0.0,
        "rotatePerSecond": 0.0,
        "rotatePerSecondVariance": 0.0,
        "textureFileName": "xiaoshi01.png",
        "blendFuncSource": 770,
        "blendFuncDestination": 1,
    }
    for part, rgba in (("start", (1.0, 1.0, 1.0, 1.0)), ("finish", (1.0, 1.0, 1.0, 0.0))):
        for ch, v in zip(("Red", "Green", "Blue", "Alpha"), rgba):
            d[f"{part}Color{ch}"] = v
            d[f"{part}Color{ch}Variance"] = 0.0
    d.update(over)
    return d


def make_particles(out):
    sparkle = emitter(configName="xiaoshi01")
    burst = emitter(configName="baoza01", maxParticles=80, duration=0.2, particleLifespan=0.8,
                    particleLifespanVariance=0.2, speed=250.0, speedVariance=70.0,
                    gravityy=-260.0, startParticleSize=26.0, startParticleSizeVariance=8.0,
                    finishParticleSize=6.0, finishParticleSizeVariance=2.0,
                    sourcePositionVariancex=10.0, sourcePositionVariancey=10.0,
                    startColorAlphaVariance=0.1, textureFileName="baoza01.png",
                    blendFuncDestination=771)
    for name, d in (("xiaoshi01", sparkle), ("baoza01", burst)):
        (out / f"{name}.plist").write_bytes(plistlib.dumps(d, fmt=plistlib.FMT_XML,
                                                           sort_keys=True))


# ----------------------------------------------------------------------------- sounds


def envelope(n, attack, release):
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    return [min(1.0, i / a, (n - 1 - i) / r) for i in range(n)]


def chime():
    n = int(0.25 * RATE)
    env = envelope(n, 0.003, 0.03)
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for start, f in ((0.0, 1318.5), (0.05, 1975.5)):  # E6 then B6
            if t >= start:
                u = t - start
                k = math.exp(-u * 14)
                s += k * (math.sin(2 * math.pi * f * u) + 0.35 * math.sin(2 * math.pi * 2 * f * u)
                          + 0.12 * math.sin(2 * math.pi * 3.01 * f * u))
        out.append(0.32 * s * env[i])
    return out


def thud():
    rnd = random.Random(7)
    n = int(0.5 * RATE)
    env = envelope(n, 0.004, 0.06)
    out, phase, lp, lp2 = [], 0.0, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        f = 45 + 95 * math.exp(-t * 10)  # falling pitch reads as a body hitting the floor
        phase += 2 * math.pi * f / RATE
        body = math.sin(phase) * math.exp(-t * 7)
        lp += 0.08 * (rnd.uniform(-1, 1) - lp)  # two one-pole low-passes: a soft crunch
        lp2 += 0.08 * (lp - lp2)
        crash = lp2 * 4.0 * math.exp(-t * 11)
        out.append((0.7 * body + 0.5 * crash) * env[i])
    return out


def click(length, freq, drop, decay, noise, seed):
    rnd = random.Random(seed)
    n = int(length * RATE)
    env = envelope(n, 0.001, 0.012)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * freq * (1 - drop * min(1.0, t / length)) / RATE
        # A burst of white noise at the very start gives the tick its edge.
        s = math.sin(phase) + noise * rnd.uniform(-1, 1) * math.exp(-t * 220)
        out.append(0.45 * s * math.exp(-t * decay) * env[i])
    return out


def arpeggio(notes, step, length, decay, soft=0.0):
    """Bell-like notes `step` s apart; soft > 0 rounds the timbre off towards a sine."""
    n = int(length * RATE)
    env = envelope(n, 0.003, 0.03)
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for k, f in enumerate(notes):
            u = t - k * step
            if u >= 0:
                s += math.exp(-u * decay) * (math.sin(2 * math.pi * f * u)
                                             + (0.3 - soft) * math.sin(2 * math.pi * 2 * f * u)
                                             + (0.1 - soft / 3) * math.sin(2 * math.pi * 3.01 * f * u))
        out.append(s * env[i])
    return out


def buzz():
    """Two low, dull notes going down: not enough diamonds."""
    n = int(0.32 * RATE)
    env = envelope(n, 0.004, 0.04)
    out, phase, lp = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        f, u = (220.0, t) if t < 0.14 else (165.0, t - 0.14)
        phase += 2 * math.pi * f / RATE
        # A square wave through a one-pole low-pass: buzzy but not harsh.
        lp += 0.12 * ((1.0 if math.sin(phase) >= 0 else -1.0) - lp)
        # The first note fades out over its last 10 ms so that the gap does not click.
        gate = math.exp(-u * 9) * (min(1.0, max(0.0, (0.135 - t) / 0.01)) if t < 0.14 else 1.0)
        out.append(lp * gate * env[i])
    return out


def blip():
    """A short rising pop: a colour selected."""
    n = int(0.12 * RATE)
    env = envelope(n, 0.002, 0.03)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (620 + 900 * t / 0.12) / RATE
        out.append(math.sin(phase) * math.exp(-t * 22) * env[i])
    return out


def write_wav(samples, path, level):
    """Scales the samples to the peak `level` (of full scale) and writes 16-bit mono."""
    gain = level / max(1e-9, max(abs(s) for s in samples))
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", round(s * gain * 32767)) for s in samples))


def write_mp3(samples, path, tmp, level):
    """Scales the samples to the peak `level` (of full scale) and encodes them."""
    wav = Path(tmp) / (path.stem + ".wav")
    write_wav(samples, wav, level)
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", "96", "--cbr", "--resample", "44.1",
                    "--noreplaygain", "-q", "2", str(wav), str(path)], check=True)


def make_sounds(out):
    with tempfile.TemporaryDirectory() as tmp:
        write_mp3(chime(), out / "zuanshi01.mp3", tmp, 0.7)
        write_mp3(thud(), out / "siwang01.mp3", tmp, 0.85)
        write_mp3(click(0.06, 2600, 0.2, 70, 0.5, 3), out / "dianji01.mp3", tmp, 0.5)
        write_mp3(click(0.08, 900, 0.35, 45, 0.25, 4), out / "anniu01.mp3", tmp, 0.6)
        write_mp3(click(0.08, 700, 0.3, 50, 0.2, 5), out / "anniu.mp3", tmp, 0.6)
        write_mp3(arpeggio((1046.5, 1318.5, 1568.0, 2093.0), 0.055, 0.42, 11), out / "goumai01.mp3",
                  tmp, 0.7)
        write_mp3(buzz(), out / "buzu01.mp3", tmp, 0.6)
        write_mp3(blip(), out / "xuanze01.mp3", tmp, 0.6)
        button = click(0.08, 560, 0.3, 48, 0.2, 6)
        write_mp3(button, out / "Button.mp3", tmp, 0.6)
    write_wav(button, out / "Button.wav", 0.6)


# ----------------------------------------------------------------------------- data tables

BALL_COLOURS = [
    (255, 128, 96), (250, 90, 120), (255, 186, 60), (250, 220, 70), (150, 214, 80),
    (70, 190, 120), (50, 196, 180), (60, 170, 230), (80, 120, 240), (130, 100, 230),
    (176, 96, 220), (226, 100, 200), (240, 80, 80), (255, 150, 150), (180, 120, 80),
    (120, 130, 150), (60, 60, 70), (250, 250, 250), (120, 220, 220), (200, 230, 120),
    (255, 210, 160), (160, 190, 255), (210, 160, 255), (255, 215, 0),
]
BALL_PRICES = [0, 20, 30, 50, 80, 100, 120, 150, 180, 200, 250, 300,
               350, 400, 450, 500, 600, 700, 800, 900, 1000, 1200, 1500, 2000]


def write_json(path, value):
    path.write_text(json.dumps(value, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


def make_data(out):
    write_json(out / "Ball.json", [
        {"ID": i + 1, "Price": p, "R": r, "G": g, "B": b}
        for i, (p, (r, g, b)) in enumerate(zip(BALL_PRICES, BALL_COLOURS))
    ])
    write_json(out / "shop.json", [
        {"ID": 1, "Name": "Diamond pouch", "Diamonds": 100, "Price": 0.99},
        {"ID": 2, "Name": "Diamond chest", "Diamonds": 600, "Price": 4.99},
        {"ID": 3, "Name": "Diamond vault", "Diamonds": 1500, "Price": 9.99},
    ])
    write_json(out / "Resurrection.json", [
        {"ID": 1, "Times": 1, "Cost": 20},
        {"ID": 2, "Times": 2, "Cost": 50},
        {"ID": 3, "Times": 3, "Cost": 100},
    ])
    write_json(out / "Scene.json", [
        {"ID": 1, "Name": "Coral", "R": 222, "G": 92, "B": 92},
        {"ID": 2, "Name": "Lagoon", "R": 64, "G": 170, "B": 190},
        {"ID": 3, "Name": "Meadow", "R": 110, "G": 180, "B": 90},
        {"ID": 4, "Name": "Dusk", "R": 130, "G": 100, "B": 200},
    ])
    write_json(out / "Gashapon.json", [
        {"ID": 1, "Prize": "diamonds", "Amount": 10, "Weight": 60},
        {"ID": 2, "Prize": "diamonds", "Amount": 50, "Weight": 30},
        {"ID": 3, "Prize": "ball", "Amount": 1, "Weight": 10},
    ])


# ----------------------------------------------------------------------------- UI layouts

# Design sizes of the layout variants; the secondary scenes' files follow the same three sizes.
VARIANTS = {"iph5": (640, 1136), "iph4": (640, 960), "ipad": (768, 1024)}
SECONDARY = {"mainLy1": "iph5", "mainLy2": "iph4", "mainLy3": "ipad"}
ROOT_TAG = 100  # the result overlay's prompt uses tags 0 and 1 beside the layout root
SECONDARY_ROOT_TAG = 3  # the secondary scenes find their layout root by this tag


def w_image(name, image, x, y, **extra):
    return {"type": "ImageView", "name": name, "image": image, "pos": [x, y], **extra}


def w_button(name, image, x, y, **extra):
    return {"type": "Button", "name": name, "normal": image, "pressed": image, "pos": [x, y],
            "tag": 0, **extra}


def w_scale9(name, image, x, y, w, h, insets):
    return w_image(name, image, x, y, scale9=True, capInsets=insets, size=[w, h])


def layout(size, children, tag=ROOT_TAG):
    w, h = size
    return {"version": 1, "designSize": [w, h],
            "root": {"type": "Panel", "name": "root", "tag": tag, "size": [w, h],
                     "children": children}}


def title_layout(v):
    W, H = VARIANTS[v]
    cx = W / 2
    title, deco, mode1, mode2, icons = {"iph5": (930, 700, 470, 340, 160),
                                        "iph4": (800, 580, 385, 260, 110),
                                        "ipad": (850, 630, 440, 310, 130)}[v]
    row = [("Bt_QvPingFen01", -195), ("Bt_ShengYin01", -65), ("Bt_QvGengDuo01", 65),
           ("Bt_QvShangDian01", 195)]
    return layout((W, H), [
        w_image("Sp_QvBiaoTi02", "Sp_QvBiaoTi02.png", cx, deco,
                **({"scale": [0.85, 0.85]} if v == "iph4" else {})),
        w_image("Sp_QvBiaoTi01_en", "Sp_QvBiaoTi01_en.png", cx, title),
        w_button("Bt_QvMoShi01_en", "Bt_QvMoShi01_en.png", cx, mode1),
        w_button("Bt_QvMoShi02_en", "Bt_QvMoShi02_en.png", cx, mode2),
    ] + [w_button(n, n + ".png", cx + dx, icons) for n, dx in row])


# The list view's rectangle of each variant (set by the shop's code): x, y, width, height.
SHOP_LIST = {"iph5": (0, 300, 620, 600), "iph4": (0, 260, 620, 530), "ipad": (0, 280, 700, 530)}


def shop_layout(v):
    W, H = VARIANTS[v]
    lx, ly, lw, lh = SHOP_LIST[v]
    i1, i2 = (220, 405) if v == "ipad" else (200, 390)  # the shop's cell spacing
    mid = lx + lw / 2 + 2 * i1 - i2  # the middle column: 320 (385 on ipad)
    banner_y, scale = {"iph5": (970, 1.0), "iph4": (840, 0.8), "ipad": (880, 1.0)}[v]
    deco_scale = {"iph5": 1.0, "iph4": 0.9, "ipad": 1.0}[v]
    return layout((W, H), [
        w_scale9("Sp_QvShangDian01", "Sp_QvShangDian01.png", mid, ly + lh / 2,
                 lw - (10 if v != "ipad" else 40), lh + 20, [30, 30, 60, 60]),
        w_image("Sp_QvShangDian05", "Sp_QvShangDian05.png", mid, banner_y,
                **({"scale": [scale, scale]} if scale != 1 else {})),
        w_image("Sp_QvBiaoTi02", "Sp_QvBiaoTi02.png", mid, (ly - 10) / 2,
                **({"scale": [deco_scale, deco_scale]} if deco_scale != 1 else {})),
        w_button("Bt_QvFanHui01", "Bt_QvFanHui01.png", 66, H - 66),
        w_image("Sp_QvZuanShi01", "Sp_QvZuanShi01.png", W - 160, H - 32),
    ])


def result_layout(v):
    W, H = VARIANTS[v]
    cx = W / 2
    card_y, card_h, score, best, replay, row = {"iph5": (600, 720, 800, 650, 480, 320),
                                                "iph4": (500, 680, 690, 545, 390, 230),
                                                "ipad": (530, 700, 730, 580, 420, 260)}[v]
    return layout((W, H), [
        w_scale9("Sp_QvBeiJing01", "Sp_YbBeiJing01.png", cx, card_y, 520, card_h,
                 [24, 24, 152, 72]),
        w_image("Sp_QvFenShu01", "Sp_QvFenShu01.png", cx, score),
        w_image("Sp_QvZuiGaoFen01", "Sp_QvZuiGaoFen01.png", cx, best),
        w_button("Bt_QvKaiShi01", "Bt_QvKaiShi01.png", cx, replay),
        w_button("Bt_QvPaiMing01", "Bt_QvPaiMing01.png", cx - 140, row),
        w_button("Bt_QvFenXiang01", "Bt_QvFenXiang01.png", cx, row),
        w_button("Bt_QvZhuYe01", "Bt_QvZhuYe01.png", cx + 140, row),
    ])


def secondary_layout(name):
    W, H = VARIANTS[SECONDARY[name]]
    cx = W / 2
    title, score, best, play, row, gap = {"mainLy1": (880, 690, 610, 430, 220, 116),
                                          "mainLy2": (760, 580, 510, 360, 170, 116),
                                          "mainLy3": (800, 610, 540, 380, 190, 130)}[name]
    buttons = ["Bt_KdPingFen01", "Bt_KdShengYin_ON01", "Bt_KdPaiMing01", "Bt_KdGenDuo01",
               "Bt_KdFenXiang01"]
    return layout((W, H), [
        # The boxes sit left of centre: "NEW" follows the score box at x 330 of it.
        w_scale9("Sp_KdBeiJing04", "Sp_KdBeiJing04.png", cx + 10, (score + best) / 2 + 4, 520,
                 score - best + 130, [32, 32, 56, 50]),
        w_image("Sp_KdBiaoTi01", "Sp_KdBiaoTi01.png", cx, title),
        w_image("Sp_KdBeiJing02", "Sp_KdBeiJing02.png", cx - 50, score),
        w_image("Sp_KdBeiJing01", "Sp_KdBeiJing01.png", cx - 50, best),
        w_button("Bt_KdKaiShi01", "Bt_KdKaiShi01.png", cx, play),
    ] + [w_button(n, n + ".png", cx + (i - 2) * gap, row) for i, n in enumerate(buttons)],
        tag=SECONDARY_ROOT_TAG)


def tidy(value):
    """Whole numbers written without a fraction: 320, not 320.0."""
    if isinstance(value, dict):
        return {k: tidy(v) for k, v in value.items()}
    if isinstance(value, list):
        return [tidy(v) for v in value]
    if isinstance(value, float) and value.is_integer():
        return int(value)
    return value


def layouts():
    """Every layout file by name."""
    files = {}
    for v in VARIANTS:
        files[f"mainLy_{v}.json"] = title_layout(v)
        files[f"shoply_{v}.json"] = shop_layout(v)
        files[f"resultLy_{v}.json"] = result_layout(v)
    for name in SECONDARY:
        files[f"{name}.json"] = secondary_layout(name)
    return {name: tidy(value) for name, value in files.items()}


def make_layouts(out):
    for name, value in layouts().items():
        write_json(out / name, value)


# The widgets that the game's code looks up in each kind of layout, with their kinds.
# "direct" kinds must be children of the layout root itself.
REQUIRED = {
    "mainLy_": ({"Bt_QvPingFen01": "Button", "Bt_QvMoShi01_en": "Button",
                 "Bt_ShengYin01": "Button", "Bt_QvGengDuo01": "Button",
                 "Bt_QvMoShi02_en": "Button", "Bt_QvShangDian01": "Button",
                 "Sp_QvBiaoTi01_en": "ImageView"}, False),
    "shoply_": ({"Bt_QvFanHui01": "Button", "Sp_QvZuanShi01": "ImageView"}, False),
    "resultLy_": ({"Bt_QvKaiShi01": "Button", "Bt_QvPaiMing01": "Button",
                   "Bt_QvFenXiang01": "Button", "Bt_QvZhuYe01": "Button",
                   "Sp_QvFenShu01": "ImageView", "Sp_QvZuiGaoFen01": "ImageView"}, True),
    "mainLy": ({"Bt_KdPingFen01": "Button", "Bt_KdKaiShi01": "Button",
                "Bt_KdShengYin_ON01": "Button", "Bt_KdPaiMing01": "Button",
                "Bt_KdGenDuo01": "Button", "Bt_KdFenXiang01": "Button",
                "Sp_KdBiaoTi01": "ImageView", "Sp_KdBeiJing01": "ImageView",
                "Sp_KdBeiJing02": "ImageView"}, True),
}
# Images the code swaps into these widgets, which must have the layout image's size so
# that nothing moves when they are swapped.
SWAPS = [("Bt_ShengYin01.png", "Bt_ShengYin02.png"), ("Bt_QvMoShi01_en.png", "Bt_QvMoShi01_cn.png"),
         ("Bt_QvMoShi02_en.png", "Bt_QvMoShi02_cn.png"),
         ("Sp_QvBiaoTi01_en.png", "Sp_QvBiaoTi01_cn.png"),
         ("Bt_KdShengYin_ON01.png", "Bt_KdShengYin_OFF01.png")]


def widget_boxes(res, node, ox=0.0, oy=0.0, depth=0):
    """(name, node, (x0, y0, x1, y1), depth) in design units for the node and its children;
    the node's frame origin is (ox, oy)."""
    kind = node["type"]
    sx, sy = node.get("scale", [1, 1])
    if "size" in node and (kind in ("Panel", "ListView") or node.get("scale9")):
        w, h = node["size"]
    elif kind in ("ImageView", "Button"):
        with Image.open(res / node["image" if kind == "ImageView" else "normal"]) as im:
            w, h = im.size
    else:
        w, h = 0, 0
    default = [0, 0] if kind in ("Panel", "ListView") else [0.5, 0.5]
    ax, ay = node.get("anchor", default)
    x, y = node.get("pos", [0, 0])
    x0, y0 = ox + x - ax * w * sx, oy + y - ay * h * sy
    boxes = [(node.get("name", ""), node, (x0, y0, x0 + w * sx, y0 + h * sy), depth)]
    for ch in node.get("children", []):
        boxes += widget_boxes(res, ch, x0, y0, depth + 1)
    return boxes


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def inside(a, b):
    return b[0] <= a[0] and b[1] <= a[1] and a[2] <= b[2] and a[3] <= b[3]


def counter_zone(w, h):
    """Where the code puts the diamond counter ("x" at w - 120, the count at w - 100) and,
    on the result overlay, the pulsing diamond centred at (w - 160, h - 32)."""
    return (w - 184, h - 58, w, h)


def validate_layouts(out):
    bad = []
    for file, value in layouts().items():
        stem = file[:-5]
        kind = next(k for k in REQUIRED if stem.startswith(k))
        variant = SECONDARY.get(stem) or stem.split("_")[1]
        W, H = VARIANTS[variant]
        try:
            data = json.loads((out / file).read_text(encoding="utf-8"))
        except (OSError, ValueError) as e:
            bad.append(f"{file}: unreadable ({e})")
            continue
        root = data["root"]
        if data.get("version") != 1 or data.get("designSize") != [W, H]:
            bad.append(f"{file}: needs version 1 and designSize {[W, H]}")
        if root.get("type") != "Panel" or root.get("size") != [W, H]:
            bad.append(f"{file}: the root must be a Panel of the design size {[W, H]}")
        want_tag = SECONDARY_ROOT_TAG if kind == "mainLy" else None
        if root.get("tag", -1) in (0, 1) or (want_tag and root.get("tag") != want_tag):
            bad.append(f"{file}: root tag {root.get('tag')} "
                       f"{'must be ' + str(want_tag) if want_tag else 'clashes with 0 or 1'}")
        try:
            boxes = widget_boxes(out, root)
        except (OSError, KeyError) as e:
            bad.append(f"{file}: a widget's image is missing ({e})")
            continue
        names, direct = REQUIRED[kind]
        found = {n: (node, d) for n, node, _, d in boxes}
        for n, t in names.items():
            if n not in found:
                bad.append(f"{file}: no widget {n}")
            elif found[n][0]["type"] != t:
                bad.append(f"{file}: {n} is of kind {found[n][0]['type']}; the code expects {t}")
            elif direct and found[n][1] != 1:
                bad.append(f"{file}: {n} must be a child of the layout root")
        if len(found) != len(boxes):
            bad.append(f"{file}: widget names repeat")
        screen, zone = (0, 0, W, H), counter_zone(W, H)
        items = [(n, node, b) for n, node, b, d in boxes if d > 0]
        for n, node, b in items:
            if node["type"] == "Button" and node.get("tag") != 0:
                bad.append(f"{file}: button {n} needs tag 0 (the code assigns tags)")
            if not inside(b, screen):
                bad.append(f"{file}: {n} leaves the screen {tuple(round(v) for v in b)}")
            if overlaps(b, zone) and n != "Sp_QvZuanShi01":
                bad.append(f"{file}: {n} covers the diamond counter")
        for i, (n, _, a) in enumerate(items):
            for m, _, b in items[i + 1:]:
                if overlaps(a, b) and not (inside(a, b) or inside(b, a)):
                    bad.append(f"{file}: {n} and {m} overlap")
    for a, b in SWAPS:
        with Image.open(out / a) as ia, Image.open(out / b) as ib:
            if ia.size != ib.size:
                bad.append(f"{b}: {ib.size} differs from {a} {ia.size}, which it replaces")
    # The rating prompt puts its buttons at (w/2 -+ 130, 0.17 h) of its background.
    for suffix in ("", "CN"):
        with Image.open(out / f"pinfenBg{suffix}.png") as bg:
            bw, bh = bg.size
        for part in ("yes", "no"):
            for p in ("", "_P"):
                with Image.open(out / f"button_{part}{suffix}{p}.png") as im:
                    w, h = im.size
                if w > 256 or bw / 2 + 130 + w / 2 > bw or 0.17 * bh < h / 2:
                    bad.append(f"button_{part}{suffix}{p}.png: does not fit its background")
    return bad


# ----------------------------------------------------------------------------- output


def save(img, path, keep_rgb=False):
    img = img if keep_rgb else bleed(img)
    img.info.clear()  # no text chunks, no timestamps
    img.save(path, format="PNG", optimize=False, compress_level=9)


def generate(out):
    out.mkdir(parents=True, exist_ok=True)
    make_tiles(out)
    make_ball(out)
    make_gem(out)
    make_launch(out)
    make_icon(out)
    make_banners(out)
    make_particle_textures(out)
    make_font(out, "Qvziti", 96, 2, 1024)
    make_font(out, "ziti", 48, 1, 512)
    make_particles(out)
    make_sounds(out)
    make_data(out)
    make_ui_art(out)
    make_layouts(out)


# What generate() makes, with the exact pixel size of every image.
IMAGES = {
    "Default-568h.png": (640, 1136), "Icon-100.png": (100, 100),
    "Sp_QvJueSe01.png": (38, 38), "Sp_QvJueSe00.png": (38, 38),
    "Sp_QvFangKuai01.png": (96, 56), "Sp_QvFangKuai02.png": (48, 128),
    "Sp_QvFangKuai03.png": (48, 128), "Sp_QvFangKuai04.png": (816, 576),
    "Sp_QvZhuanShi01.png": (30, 36), "Sp_QvYinZi01.png": (36, 64),
    "Sp_YbBeiJing02.png": (110, 36), "Sp_YbBeiJing01.png": (200, 120),
    "xiaoshi01.png": (32, 32), "baoza01.png": (32, 32),
    # title overlay
    "Sp_QvBiaoTi01_en.png": (560, 180), "Sp_QvBiaoTi01_cn.png": (560, 180),
    "Sp_QvBiaoTi02.png": (360, 250),
    "Bt_QvMoShi01_en.png": (380, 112), "Bt_QvMoShi01_cn.png": (380, 112),
    "Bt_QvMoShi02_en.png": (380, 112), "Bt_QvMoShi02_cn.png": (380, 112),
    "Bt_QvPingFen01.png": (104, 104), "Bt_ShengYin01.png": (104, 104),
    "Bt_ShengYin02.png": (104, 104), "Bt_QvGengDuo01.png": (104, 104),
    "Bt_QvShangDian01.png": (104, 104),
    # shop
    "Bt_QvFanHui01.png": (96, 96), "Sp_QvShangDian01.png": (120, 120),
    "Sp_QvShangDian02.png": (175, 85), "Sp_QvShangDian03.png": (185, 95),
    "Sp_QvShangDian04.png": (100, 100), "Sp_QvShangDian05.png": (440, 90),
    "Sp_QvZuanShi01.png": (40, 46), "Sp_QvZuanShi02.png": (30, 34),
    "Sp_QvJueSe01big.png": (76, 76), "Sp_QvJueSe00big.png": (76, 76),
    # result overlay and its rating prompt
    "Sp_QvFenShu01.png": (400, 210), "Sp_QvZuiGaoFen01.png": (290, 36),
    "Bt_QvKaiShi01.png": (150, 150), "Bt_QvPaiMing01.png": (104, 104),
    "Bt_QvFenXiang01.png": (104, 104), "Bt_QvZhuYe01.png": (104, 104),
    "pinfenBg.png": (540, 380), "pinfenBgCN.png": (540, 380),
    **{f"button_{k}{s}{p}.png": (200, 84) for k in ("yes", "no") for s in ("", "CN")
       for p in ("", "_P")},
    # promotion overlay (shown at scale 0.5)
    "buttonYes.png": (150, 150), "buttonNo.png": (150, 150),
    # secondary title and result scenes
    "Sp_KdBiaoTi01.png": (560, 180), "Sp_KdBeiJing03.png": (560, 150),
    "Sp_KdBeiJing01.png": (320, 44), "Sp_KdBeiJing02.png": (320, 44),
    "Sp_KdBeiJing04.png": (120, 120),
    "Bt_KdKaiShi01.png": (150, 150),
    **{f"Bt_Kd{n}.png": (96, 96) for n in ("PingFen01", "ShengYin_ON01", "ShengYin_OFF01",
                                            "PaiMing01", "GenDuo01", "FenXiang01")},
}
OTHER = ["Qvziti.fnt", "Qvziti.png", "ziti.fnt", "ziti.png", "xiaoshi01.plist", "baoza01.plist",
         "zuanshi01.mp3", "siwang01.mp3", "dianji01.mp3", "anniu01.mp3", "anniu.mp3",
         "goumai01.mp3", "buzu01.mp3", "xuanze01.mp3", "Button.mp3", "Button.wav",
         "Ball.json", "shop.json", "Resurrection.json", "Scene.json", "Gashapon.json",
         *layouts()]


def read_fnt(path):
    """Reads our own BMFont text output back: (fields per line tag, list of char dicts)."""
    tags, chars = {}, []
    for line in path.read_text(encoding="ascii").splitlines():
        tag, *pairs = shlex.split(line)
        fields = dict(p.split("=", 1) for p in pairs)
        if tag == "char":
            chars.append({k: int(v) for k, v in fields.items()})
        else:
            tags[tag] = fields
    return tags, chars


def validate(out):
    """Checks what the game relies on; returns a list of problems."""
    bad = []
    for name, size in IMAGES.items():
        with Image.open(out / name) as im:
            if im.size != size:
                bad.append(f"{name}: {im.size} instead of {size}")
            if im.info.keys() - {"dpi"}:
                bad.append(f"{name}: metadata {sorted(im.info)}")
    for name in OTHER:
        if not (out / name).is_file():
            bad.append(f"{name}: missing")
    for name in ("Qvziti", "ziti"):
        tags, chars = read_fnt(out / f"{name}.fnt")
        common = {k: int(v) for k, v in tags["common"].items()}
        with Image.open(out / tags["page"]["file"]) as tex:
            if tex.size != (common["scaleW"], common["scaleH"]):
                bad.append(f"{name}.fnt: scaleW/H differ from the page size {tex.size}")
            alpha = tex.getchannel("A")
            rgb = tex.convert("RGB").getextrema()
        if rgb != ((255, 255), (255, 255), (255, 255)):
            bad.append(f"{name}.png: glyphs must be pure white, got {rgb}")
        ids = sorted(c["id"] for c in chars)
        if ids != sorted(map(ord, GLYPHS)) or int(tags["chars"]["count"]) != len(chars):
            bad.append(f"{name}.fnt: glyph set differs")
        for c in chars:
            if c["x"] + c["width"] > common["scaleW"] or c["y"] + c["height"] > common["scaleH"]:
                bad.append(f"{name}.fnt: char {c['id']} lies outside the page")
            elif c["width"] and alpha.crop((c["x"], c["y"], c["x"] + c["width"],
                                            c["y"] + c["height"])).getextrema()[1] == 0:
                bad.append(f"{name}.fnt: char {c['id']} is empty")
            if c["xadvance"] <= 0:
                bad.append(f"{name}.fnt: char {c['id']} does not advance")
    for name in ("xiaoshi01", "baoza01"):
        d = plistlib.loads((out / f"{name}.plist").read_bytes())
        if not (out / d["textureFileName"]).is_file() or d["emitterType"] != 0:
            bad.append(f"{name}.plist: texture or emitter type wrong")
    balls = json.loads((out / "Ball.json").read_text())
    prices = [b["Price"] for b in balls]
    if [b["ID"] for b in balls] != list(range(1, 25)) or prices[0] != 0 or \
            any(a >= b for a, b in zip(prices, prices[1:])) or \
            len({(b["R"], b["G"], b["B"]) for b in balls}) != 24:
        bad.append("Ball.json: needs IDs 1..24, price 0 first, rising prices, distinct colours")
    for name in ("shop", "Resurrection", "Scene", "Gashapon"):
        json.loads((out / f"{name}.json").read_text())
    if not bad:  # the layout checks open the images and files listed above
        bad += validate_layouts(out)
    return bad


# ----------------------------------------------------------------------------- preview


# Screen colour under each kind of layout: the title overlay's grey (the shop lies on it too),
# the play scene's white under the result, the secondary scenes' cream.
PREVIEW_BG = {"mainLy_": (232, 232, 232), "shoply_": (232, 232, 232), "resultLy_": (244, 244, 246),
              "mainLy": (247, 243, 231)}


def nine_slice(im, insets, size):
    """Stretches the centre and edges of `im` to `size`, keeping the corners (cap insets x, y,
    w, h with y from the top, as in the layout file)."""
    x, y, cw, ch = insets
    W, H = im.size
    w, h = round(size[0]), round(size[1])
    xs, ys = [0, x, x + cw, W], [0, y, y + ch, H]
    xd, yd = [0, x, w - (W - x - cw), w], [0, y, h - (H - y - ch), h]
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    for i in range(3):
        for j in range(3):
            src = im.crop((xs[i], ys[j], xs[i + 1], ys[j + 1]))
            dw, dh = xd[i + 1] - xd[i], yd[j + 1] - yd[j]
            if dw > 0 and dh > 0 and src.width > 0 and src.height > 0:
                out.alpha_composite(src.resize((dw, dh), Image.LANCZOS), (xd[i], yd[j]))
    return out


def put(canvas, im, box, H):
    """Draws `im` into a design-space box (y up) on a canvas of design height H."""
    x0, y0, x1, y1 = box
    w, h = max(1, round(x1 - x0)), max(1, round(y1 - y0))
    if im.size != (w, h):
        im = im.resize((w, h), Image.LANCZOS)
    canvas.alpha_composite(im, (round(x0), round(H - y1)))


def label_at(canvas, res, fnt, s, x, y, scale, H, ax=0.5, ay=0.5, rgb=(0, 0, 0)):
    """A bitmap-font label at design (x, y) with anchor (ax, ay), as the engine places it."""
    tags, chars = read_fnt(res / fnt)
    line_h = int(tags["common"]["lineHeight"])
    adv = {c["id"]: c["xadvance"] for c in chars}
    width = sum(adv[ord(ch)] for ch in s)
    left, top = x - ax * width * scale, H - (y + (1 - ay) * line_h * scale)
    draw_text(canvas, res, fnt, s, round(left), round(top), scale, rgb)


def preview_layout(res, file, value, path, cn=False):
    stem = file[:-5]
    kind = next(k for k in REQUIRED if stem.startswith(k))
    W, H = value["designSize"]
    canvas = Image.new("RGBA", (W, H), PREVIEW_BG[kind] + (255,))
    if kind == "resultLy_":  # the greyed path of the ended run shows through
        grey_top = tinted(Image.open(res / "Sp_QvFangKuai01.png").convert("RGBA"), (190, 190, 190))
        for i in range(14):
            canvas.alpha_composite(grey_top, (W // 2 - 48 + 47 * ((i % 4) - 2), H - 120 - 80 * i))
    boxes = widget_boxes(res, value["root"])
    for name, node, box, depth in boxes:
        if node.get("visible", True) is False or node["type"] not in ("ImageView", "Button"):
            continue
        file_name = node["image" if node["type"] == "ImageView" else "normal"]
        if cn:
            file_name = file_name.replace("_en.png", "_cn.png")
        im = Image.open(res / file_name).convert("RGBA")
        if node.get("scale9"):
            im = nine_slice(im, node["capInsets"], node["size"])
        put(canvas, im, box, H)
    by_name = {n: b for n, _, b, _ in boxes}
    if kind in ("mainLy_", "shoply_", "resultLy_"):
        label_at(canvas, res, "Qvziti.fnt", "x", W - 120, H - 31, 0.3, H, ax=0)
        label_at(canvas, res, "Qvziti.fnt", "1234", W - 100, H - 32, 0.3, H, ax=0)
    if kind == "resultLy_":
        gem = Image.open(res / "Sp_QvZuanShi01.png").convert("RGBA")
        put(canvas, gem, (W - 180, H - 55, W - 140, H - 9), H)
        x0, y0, x1, y1 = by_name["Sp_QvFenShu01"]
        label_at(canvas, res, "Qvziti.fnt", "128", (x0 + x1) / 2, y0 + (y1 - y0) * 2 / 3, 0.8, H)
        x0, y0, _, _ = by_name["Sp_QvZuiGaoFen01"]
        label_at(canvas, res, "Qvziti.fnt", "2048", x0 + 200, y0 + 18, 0.45, H)
        # The rating prompt over it, as it comes every tenth result.
        bg = Image.open(res / "pinfenBg.png").convert("RGBA")
        shade = Image.new("RGBA", canvas.size, (0, 0, 0, 200))
        prompt = canvas.copy()
        prompt.alpha_composite(shade)
        bx, by = W / 2 - bg.width / 2, H / 2 + 100 - bg.height / 2
        put(prompt, bg, (bx, by, bx + bg.width, by + bg.height), H)
        for part, dx in (("yes", 130), ("no", -130)):
            b = Image.open(res / f"button_{part}.png").convert("RGBA")
            cx, cy = bx + bg.width / 2 + dx, by + 0.17 * bg.height
            put(prompt, b, (cx - b.width / 2, cy - b.height / 2, cx + b.width / 2,
                            cy + b.height / 2), H)
        prompt.convert("RGB").save(path.with_name(path.stem + "_prompt.png"))
    if kind == "shoply_":
        lx, ly, lw, lh = SHOP_LIST[file.split("_")[1][:-5]]
        i1, i2, rh = {"iph4": (200, 390, 120), "ipad": (220, 405, 120),
                      "iph5": (200, 390, 130)}[file.split("_")[1][:-5]]
        cell = nine_slice(Image.open(res / "Sp_QvShangDian03.png").convert("RGBA"),
                          [30, 30, 125, 35], (185, 95))
        cover = Image.open(res / "Sp_QvShangDian02.png").convert("RGBA")
        small = Image.open(res / "Sp_QvZuanShi02.png").convert("RGBA")
        ball = Image.open(res / "Sp_QvJueSe01big.png").convert("RGBA")
        spot = Image.open(res / "Sp_QvJueSe00big.png").convert("RGBA")
        marker = Image.open(res / "Sp_QvShangDian04.png").convert("RGBA")
        price_font = ImageFont.truetype(FONT_BOLD, 40)
        view = Image.new("RGBA", (lw, lh), (0, 0, 0, 0))
        for n in range(min(24, (lh // rh + 1) * 3)):
            row, col = divmod(n, 3)
            x = lw / 2 + i1 * (col + 1) - i2
            y = rh / 2 + row * rh  # from the view's top
            put_c = lambda im, dy=0: view.alpha_composite(
                im, (round(x - im.width / 2), round(y - im.height / 2 + dy)))
            rgb = BALL_COLOURS[n]
            if n < 2:
                put_c(cell)
                if n == 0:
                    put_c(marker)
                put_c(tinted(ball, rgb))
                put_c(spot)
            else:
                put_c(cell)
                cv = cover.copy()
                cv.alpha_composite(small, (cv.width - 10 - small.width,
                                           cv.height // 2 - small.height // 2))
                ImageDraw.Draw(cv).text((80, cv.height / 2), str(BALL_PRICES[n]),
                                        font=price_font, anchor="mm", fill=(255, 255, 255))
                put_c(cv)
        put(canvas, view, (lx, ly, lx + lw, ly + lh), H)
    if kind == "mainLy":
        arial = ImageFont.truetype(FONT_BOLD, round(38 * 0.7))
        d = ImageDraw.Draw(canvas)
        for name, s, x in (("Sp_KdBeiJing02", "37", 170), ("Sp_KdBeiJing01", "512", 150)):
            x0, y0, _, _ = by_name[name]
            d.text((x0 + x, H - (y0 - 6)), s, font=arial, anchor="rd", fill=(0, 0, 0))
        x0, y0, _, _ = by_name["Sp_KdBeiJing02"]
        label_at(canvas, res, "ziti.fnt", "NEW", x0 + 330, y0 - 7, 1.0, H, ax=0, ay=0,
                 rgb=(255, 255, 255))
    canvas.convert("RGB").save(path)


def make_ui_previews(res, folder):
    folder.mkdir(parents=True, exist_ok=True)
    for file, value in layouts().items():
        preview_layout(res, file, value, folder / f"ui_preview_{file[:-5]}.png")
    preview_layout(res, "mainLy_iph5.json", layouts()["mainLy_iph5.json"],
                   folder / "ui_preview_mainLy_iph5_cn.png", cn=True)



def tinted(img, rgb):
    r, g, b, a = img.split()
    chans = [c.point(lambda v, k=k: v * k // 255) for c, k in zip((r, g, b), rgb)]
    return Image.merge("RGBA", chans + [a])


def draw_text(canvas, res, fnt, text, x, y, scale, rgb):
    """Lays out a line with a generated bitmap font, as a BMFont label would."""
    tags, chars = read_fnt(res / fnt)
    common = {k: int(v) for k, v in tags["common"].items()}
    by_id = {c["id"]: c for c in chars}
    with Image.open(res / tags["page"]["file"]) as tex:
        tex = tex.convert("RGBA")
    width = sum(by_id[ord(ch)]["xadvance"] for ch in text)
    line = Image.new("RGBA", (width + 8, common["lineHeight"]), (0, 0, 0, 0))
    pen = 0
    for ch in text:
        c = by_id[ord(ch)]
        if c["width"]:
            glyph = tex.crop((c["x"], c["y"], c["x"] + c["width"], c["y"] + c["height"]))
            line.alpha_composite(tinted(glyph, rgb), (pen + c["xoffset"], c["yoffset"]))
        pen += c["xadvance"]
    line = line.resize((round(line.width * scale), round(line.height * scale)), Image.LANCZOS)
    canvas.alpha_composite(line, (x, y))


def make_preview(res, path):
    """Lays the generated pieces out as the play scene does, to judge them by eye."""
    colour = (222, 92, 92)
    img = lambda n: Image.open(res / n).convert("RGBA")
    top, left, right = (tinted(img(n), colour) for n in
                        ("Sp_QvFangKuai01.png", "Sp_QvFangKuai02.png", "Sp_QvFangKuai03.png"))
    canvas = Image.new("RGBA", (900, 1120), (250, 244, 236, 255))
    px, py = 450, 520  # the platform's top vertex
    steps = [1, 1, -1, -1, -1, 1, 1, 1, 1, -1, -1, 1, -1, 1]
    points = []
    for s in steps:
        px, py = px + 47 * s, py - 27
        points.append((px, py))
    for x, y in reversed(points):  # newer tiles lie behind older ones
        canvas.alpha_composite(top, (x - 48, y))
        canvas.alpha_composite(left, (x - 48, y + 28))
        canvas.alpha_composite(right, (x, y + 28))
    platform = tinted(img("Sp_QvFangKuai04.png"), colour)
    canvas.alpha_composite(platform, (450 - 408, 520))

    gx, gy = points[5]
    gem_x, gem_y = gx, gy + 28 - 30  # the diamond node stands 30 above the rhombus centre
    for name in ("Sp_QvZhuanShi01.png", "Sp_QvYinZi01.png"):
        im = img(name)
        canvas.alpha_composite(im, (gem_x - im.width // 2, gem_y - im.height // 2))
    bx, by = points[1]
    for name, rgb in (("Sp_QvJueSe01.png", (255, 128, 96)), ("Sp_QvJueSe00.png", None)):
        im = img(name)
        im = tinted(im, rgb) if rgb else im
        canvas.alpha_composite(im, (bx - 19, by + 28 - 19 - 12))

    draw_text(canvas, res, "Qvziti.fnt", "1234567890", 20, 10, 0.5, (0, 0, 0))
    draw_text(canvas, res, "Qvziti.fnt", "x 42", 560, 10, 0.5, (0, 0, 0))
    draw_text(canvas, res, "ziti.fnt", "NEW Best: 99% +1 -2 .,:!?/", 20, 70, 1.0, (40, 40, 40))
    for i, name in enumerate(("Icon-100.png", "Sp_YbBeiJing02.png", "Sp_YbBeiJing01.png",
                              "xiaoshi01.png", "baoza01.png")):
        im = img(name)
        canvas.alpha_composite(im, (20 + i * 130 if i < 3 else 480 + i * 50, 1000 - im.height))
    launch = img("Default-568h.png").resize((160, 284), Image.LANCZOS)
    sheet = Image.new("RGBA", (canvas.width + 180, canvas.height), (250, 244, 236, 255))
    sheet.alpha_composite(canvas)
    sheet.alpha_composite(launch, (canvas.width + 10, 10))
    sheet.convert("RGB").save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", type=Path, default=ROOT / "res", help="output folder (res/)")
    ap.add_argument("--check", action="store_true",
                    help="build into a temporary folder and compare with --out")
    ap.add_argument("--preview", type=Path, metavar="PNG",
                    help="also lay the generated pieces out into this image")
    ap.add_argument("--ui-preview", type=Path, metavar="DIR",
                    help="also draw every UI layout into DIR/ui_preview_<name>.png")
    args = ap.parse_args()
    if args.check:
        with tempfile.TemporaryDirectory() as tmp:
            generate(Path(tmp))
            bad = validate(Path(tmp))
            names = list(IMAGES) + OTHER
            _, diff, missing = filecmp.cmpfiles(tmp, args.out, names, shallow=False)
            bad += [f"{n}: differs from a fresh build; run python3 tools/make_assets.py"
                    for n in diff + missing]
    else:
        generate(args.out)
        bad = validate(args.out)
    if args.preview and not bad:
        make_preview(args.out, args.preview)
    if args.ui_preview and not bad:
        make_ui_previews(args.out, args.ui_preview)
    for b in bad:
        print("make_assets:", b, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
