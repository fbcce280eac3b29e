"""Bitmap fonts: BMFont text descriptions (.fnt) with one page of white glyphs (.png)."""

import math
import shlex

from PIL import Image, ImageDraw, ImageFont

from .draw import FONT_BOLD, SS, save, tinted

GLYPHS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-.,:!?/% "
GAP = 2  # px between glyphs on the page
# name -> (pixel size, stroke, page width)
FONTS = {"Qvziti": (96, 2, 1024), "ziti": (48, 1, 512)}
FILES = [f"{name}.{ext}" for name in FONTS for ext in ("fnt", "png")]


def render_glyphs(font4, stroke, base):
    """(char, alpha mask or None, xoffset, yoffset, xadvance) for every glyph."""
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
    return cells


def pack(cells, tex_w):
    """Shelf packing in glyph order, GAP px apart: (placed glyphs, page height)."""
    x, y, row_h = GAP, 0, 0
    placed = []
    for ch, mask, xo, yo, adv in cells:
        if mask is None:
            placed.append((ch, 0, 0, 0, 0, 0, 0, adv))
            continue
        if x + mask.width + GAP > tex_w:
            x, y, row_h = GAP, y + row_h + GAP, 0
        placed.append((ch, x, y + GAP, mask.width, mask.height, xo, yo, adv, mask))
        x += mask.width + GAP
        row_h = max(row_h, mask.height)
    tex_h = 1
    while tex_h < y + row_h + 2 * GAP:
        tex_h *= 2
    return placed, tex_h


def make_font(out, name, size, stroke, tex_w):
    """A BMFont (AngelCode text format) of white glyphs from Liberation Sans Bold. A round
    stroke in the glyph colour gives the strokes their bolder, rounder look."""
    font4 = ImageFont.truetype(FONT_BOLD, size * SS)
    ascent, descent = font4.getmetrics()
    pad = stroke + 1
    base = math.ceil(ascent / SS) + pad
    line_h = base + math.ceil(descent / SS) + pad
    placed, tex_h = pack(render_glyphs(font4, stroke, base), tex_w)

    alpha = Image.new("L", (tex_w, tex_h), 0)
    for p in placed:
        if len(p) == 9:
            alpha.paste(p[8], (p[1], p[2]))
    tex = Image.new("RGBA", (tex_w, tex_h), (255, 255, 255, 0))
    tex.putalpha(alpha)
    save(tex, out / f"{name}.png", keep_rgb=True)

    lines = [
        f'info face="Liberation Sans" size={size} bold=1 italic=0 charset="" unicode=1 '
        f"stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing={GAP},{GAP} outline=0",
        f"common lineHeight={line_h} base={base} scaleW={tex_w} scaleH={tex_h} pages=1 "
        "packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4",
        f'page id=0 file="{name}.png"',
        f"chars count={len(placed)}",
    ]
    for ch, gx, gy, gw, gh, xo, yo, adv, *_ in placed:
        lines.append(f"char id={ord(ch):<4} x={gx:<5} y={gy:<5} width={gw:<5} height={gh:<5} "
                     f"xoffset={xo:<5} yoffset={yo:<5} xadvance={adv:<5} page=0  chnl=15")
    (out / f"{name}.fnt").write_text("\n".join(lines) + "\n", encoding="ascii")


def make(out):
    for name, (size, stroke, tex_w) in FONTS.items():
        make_font(out, name, size, stroke, tex_w)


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


def validate_font(out, name):
    bad = []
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
    return bad


def validate(out):
    return [b for name in FONTS for b in validate_font(out, name)]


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
