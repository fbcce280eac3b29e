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


def make_ball(out):
    size, r = 38, 17.0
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
    save(reduce(big), out / "Sp_QvJueSe01.png")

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


def write_mp3(samples, path, tmp, level):
    """Scales the samples to the peak `level` (of full scale) and encodes them."""
    gain = level / max(1e-9, max(abs(s) for s in samples))
    wav = Path(tmp) / (path.stem + ".wav")
    with wave.open(str(wav), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", round(s * gain * 32767)) for s in samples))
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", "96", "--cbr", "--resample", "44.1",
                    "--noreplaygain", "-q", "2", str(wav), str(path)], check=True)


def make_sounds(out):
    with tempfile.TemporaryDirectory() as tmp:
        write_mp3(chime(), out / "zuanshi01.mp3", tmp, 0.7)
        write_mp3(thud(), out / "siwang01.mp3", tmp, 0.85)
        write_mp3(click(0.06, 2600, 0.2, 70, 0.5, 3), out / "dianji01.mp3", tmp, 0.5)
        write_mp3(click(0.08, 900, 0.35, 45, 0.25, 4), out / "anniu01.mp3", tmp, 0.6)
        write_mp3(click(0.08, 700, 0.3, 50, 0.2, 5), out / "anniu.mp3", tmp, 0.6)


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


# What generate() makes, with the exact pixel size of every image.
IMAGES = {
    "Default-568h.png": (640, 1136), "Icon-100.png": (100, 100),
    "Sp_QvJueSe01.png": (38, 38), "Sp_QvJueSe00.png": (38, 38),
    "Sp_QvFangKuai01.png": (96, 56), "Sp_QvFangKuai02.png": (48, 128),
    "Sp_QvFangKuai03.png": (48, 128), "Sp_QvFangKuai04.png": (816, 576),
    "Sp_QvZhuanShi01.png": (30, 36), "Sp_QvYinZi01.png": (36, 64),
    "Sp_YbBeiJing02.png": (110, 36), "Sp_YbBeiJing01.png": (200, 120),
    "xiaoshi01.png": (32, 32), "baoza01.png": (32, 32),
}
OTHER = ["Qvziti.fnt", "Qvziti.png", "ziti.fnt", "ziti.png", "xiaoshi01.plist", "baoza01.plist",
         "zuanshi01.mp3", "siwang01.mp3", "dianji01.mp3", "anniu01.mp3", "anniu.mp3",
         "Ball.json", "shop.json", "Resurrection.json", "Scene.json", "Gashapon.json"]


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
    return bad


# ----------------------------------------------------------------------------- preview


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
    for b in bad:
        print("make_assets:", b, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
