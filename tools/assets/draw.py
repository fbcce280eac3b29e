"""Drawing helpers shared by the image modules: shapes on a 4x canvas, reduced with LANCZOS."""

import math

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
FONT_CN = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SS = 4  # supersampling factor: shapes are drawn at 4x and reduced with LANCZOS

# Geometry shared with the game code: a tile's top face is 96 x 56, faces hang 100 deep.
TILE_W, TILE_H, DEPTH = 96, 56, 100

WHITE = (255, 255, 255, 255)


def save(img, path, keep_rgb=False):
    img = img if keep_rgb else bleed(img)
    img.info.clear()  # no text chunks, no timestamps
    img.save(path, format="PNG", optimize=False, compress_level=9)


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


def tint(rgb, k):
    return tuple(round(v * k) for v in rgb)


def tinted(img, rgb):
    """The image multiplied by a colour, as the game tints its white sprites."""
    r, g, b, a = img.split()
    chans = [c.point(lambda v, k=k: v * k // 255) for c, k in zip((r, g, b), rgb)]
    return Image.merge("RGBA", chans + [a])


def paste_masked(c, fill, mask):
    """Paints fill (a colour or an image) on c through mask."""
    layer = fill.convert("RGBA") if isinstance(fill, Image.Image) else \
        Image.new("RGBA", c.size, fill if len(fill) == 4 else fill + (255,))
    c.paste(layer, (0, 0), mask)


def fill_poly(canvas, points, fill):
    """Paints a polygon (final-pixel coordinates) on a 4x canvas; fill is a colour or an image."""
    mask = Image.new("L", canvas.size, 0)
    ImageDraw.Draw(mask).polygon(sup(points), fill=255)
    paste_masked(canvas, fill, mask)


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
    """RGBA image (drawn at 4x, reduced) with a soft ellipse: alpha peak at the centre, 0 at
    the rim."""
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


# ----------------------------------------------------------------------------- blocks and balls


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
    fill_poly(c, [p(11, 5.2), p(13.5, 5.2), p(11.6, 9.0)], (255, 245, 252))  # a small glint
    return c


# ----------------------------------------------------------------------------- UI shapes


def font(size, cn=False):
    return ImageFont.truetype(FONT_CN if cn else FONT_BOLD, round(size * SS))


def canvas(w, h, rgb=(255, 255, 255)):
    return Image.new("RGBA", (round(w * SS), round(h * SS)), rgb + (0,))


def box4(x0, y0, x1, y1):
    return [x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1]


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
