"""Pictures to judge the generated files by eye: the sprites laid out as the play scene
does, and every layout drawn as the game shows it."""

from PIL import Image, ImageDraw, ImageFont

from .draw import FONT_BOLD, tinted
from .fonts import draw_text, read_fnt
from .layouts import KINDS, kind_of, layouts, widget_boxes
from .tables import BALL_COLOURS, BALL_PRICES

# Screen colour under each kind of layout: the title overlay's grey (the shop lies on it too),
# the play scene's white under the result, the secondary scenes' cream.
PREVIEW_BG = {"title": (232, 232, 232), "shop": (232, 232, 232), "result": (244, 244, 246),
              "secondary": (247, 243, 231)}
# The shop's list view as its code sets it: x, y, width, height, and the cell spacing
# (columns at w/2 + i1 * (col + 1) - i2, rows rh apart).
SHOP_LIST = {"iph5": (0, 300, 620, 600), "iph4": (0, 260, 620, 530), "ipad": (0, 280, 700, 530)}
SHOP_CELLS = {"iph5": (200, 390, 130), "iph4": (200, 390, 120), "ipad": (220, 405, 120)}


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


def rgba(res, name):
    return Image.open(res / name).convert("RGBA")


def draw_widgets(canvas, res, boxes, H, cn):
    for _, node, box, _ in boxes:
        if node.get("visible", True) is False or node["type"] not in ("ImageView", "Button"):
            continue
        file_name = node["image" if node["type"] == "ImageView" else "normal"]
        if cn:
            file_name = file_name.replace("_en.png", "_cn.png")
        im = rgba(res, file_name)
        if node.get("scale9"):
            im = nine_slice(im, node["capInsets"], node["size"])
        put(canvas, im, box, H)


def draw_result(canvas, res, by_name, path):
    """The labels of the result overlay; the rating prompt over it goes to a second picture,
    as it comes every tenth result."""
    W, H = canvas.size
    put(canvas, rgba(res, "Sp_QvZuanShi01.png"), (W - 180, H - 55, W - 140, H - 9), H)
    x0, y0, x1, y1 = by_name["Sp_QvFenShu01"]
    label_at(canvas, res, "Qvziti.fnt", "128", (x0 + x1) / 2, y0 + (y1 - y0) * 2 / 3, 0.8, H)
    x0, y0, _, _ = by_name["Sp_QvZuiGaoFen01"]
    label_at(canvas, res, "Qvziti.fnt", "2048", x0 + 200, y0 + 18, 0.45, H)
    bg = rgba(res, "pinfenBg.png")
    prompt = canvas.copy()
    prompt.alpha_composite(Image.new("RGBA", canvas.size, (0, 0, 0, 200)))
    bx, by = W / 2 - bg.width / 2, H / 2 + 100 - bg.height / 2
    put(prompt, bg, (bx, by, bx + bg.width, by + bg.height), H)
    for part, dx in (("yes", 130), ("no", -130)):
        b = rgba(res, f"button_{part}.png")
        cx, cy = bx + bg.width / 2 + dx, by + 0.17 * bg.height
        put(prompt, b, (cx - b.width / 2, cy - b.height / 2, cx + b.width / 2,
                        cy + b.height / 2), H)
    prompt.convert("RGB").save(path.with_name(path.stem + "_prompt.png"))


def shop_cell(n, parts):
    """One ball of the shop's list: the first two owned (the first selected), the rest locked."""
    cell, cover, small, ball, spot, marker, price_font = parts
    layers = [cell]
    if n < 2:
        layers += ([marker] if n == 0 else []) + [tinted(ball, BALL_COLOURS[n]), spot]
    else:
        cv = cover.copy()
        cv.alpha_composite(small, (cv.width - 10 - small.width, cv.height // 2 - small.height // 2))
        ImageDraw.Draw(cv).text((80, cv.height / 2), str(BALL_PRICES[n]), font=price_font,
                                anchor="mm", fill=(255, 255, 255))
        layers.append(cv)
    return layers


def draw_shop_list(canvas, res, variant):
    lx, ly, lw, lh = SHOP_LIST[variant]
    i1, i2, rh = SHOP_CELLS[variant]
    parts = (nine_slice(rgba(res, "Sp_QvShangDian03.png"), [30, 30, 125, 35], (185, 95)),
             rgba(res, "Sp_QvShangDian02.png"), rgba(res, "Sp_QvZuanShi02.png"),
             rgba(res, "Sp_QvJueSe01big.png"), rgba(res, "Sp_QvJueSe00big.png"),
             rgba(res, "Sp_QvShangDian04.png"), ImageFont.truetype(FONT_BOLD, 40))
    view = Image.new("RGBA", (lw, lh), (0, 0, 0, 0))
    for n in range(min(24, (lh // rh + 1) * 3)):
        row, col = divmod(n, 3)
        x = lw / 2 + i1 * (col + 1) - i2
        y = rh / 2 + row * rh  # from the view's top
        for im in shop_cell(n, parts):
            view.alpha_composite(im, (round(x - im.width / 2), round(y - im.height / 2)))
    put(canvas, view, (lx, ly, lx + lw, ly + lh), canvas.height)


def draw_secondary(canvas, res, by_name):
    H = canvas.height
    arial = ImageFont.truetype(FONT_BOLD, round(38 * 0.7))
    d = ImageDraw.Draw(canvas)
    for name, s, x in (("Sp_KdBeiJing02", "37", 170), ("Sp_KdBeiJing01", "512", 150)):
        x0, y0, _, _ = by_name[name]
        d.text((x0 + x, H - (y0 - 6)), s, font=arial, anchor="rd", fill=(0, 0, 0))
    x0, y0, _, _ = by_name["Sp_KdBeiJing02"]
    label_at(canvas, res, "ziti.fnt", "NEW", x0 + 330, y0 - 7, 1.0, H, ax=0, ay=0,
             rgb=(255, 255, 255))


def preview_layout(res, file, value, path, cn=False):
    kind = kind_of(file)
    W, H = value["designSize"]
    canvas = Image.new("RGBA", (W, H), PREVIEW_BG[kind] + (255,))
    if kind == "result":  # the greyed path of the ended run shows through
        grey_top = tinted(rgba(res, "Sp_QvFangKuai01.png"), (190, 190, 190))
        for i in range(14):
            canvas.alpha_composite(grey_top, (W // 2 - 48 + 47 * ((i % 4) - 2), H - 120 - 80 * i))
    boxes = widget_boxes(res, value["root"])
    draw_widgets(canvas, res, boxes, H, cn)
    by_name = {n: b for n, _, b, _ in boxes}
    if kind != "secondary":
        label_at(canvas, res, "Qvziti.fnt", "x", W - 120, H - 31, 0.3, H, ax=0)
        label_at(canvas, res, "Qvziti.fnt", "1234", W - 100, H - 32, 0.3, H, ax=0)
    if kind == "result":
        draw_result(canvas, res, by_name, path)
    elif kind == "shop":
        draw_shop_list(canvas, res, KINDS[kind][file])
    elif kind == "secondary":
        draw_secondary(canvas, res, by_name)
    canvas.convert("RGB").save(path)


def make_ui_previews(res, folder):
    folder.mkdir(parents=True, exist_ok=True)
    files = layouts()
    for file, value in files.items():
        preview_layout(res, file, value, folder / f"ui_preview_{file[:-5]}.png")
    preview_layout(res, "mainLy_iph5.json", files["mainLy_iph5.json"],
                   folder / "ui_preview_mainLy_iph5_cn.png", cn=True)


def make_preview(res, path):
    """Lays the generated sprites out as the play scene does, to judge them by eye."""
    colour = (222, 92, 92)
    top, left, right = (tinted(rgba(res, n), colour) for n in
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
    platform = tinted(rgba(res, "Sp_QvFangKuai04.png"), colour)
    canvas.alpha_composite(platform, (450 - 408, 520))

    gx, gy = points[5]
    gem_x, gem_y = gx, gy + 28 - 30  # the diamond node stands 30 above the rhombus centre
    for name in ("Sp_QvZhuanShi01.png", "Sp_QvYinZi01.png"):
        im = rgba(res, name)
        canvas.alpha_composite(im, (gem_x - im.width // 2, gem_y - im.height // 2))
    bx, by = points[1]
    for name, rgb in (("Sp_QvJueSe01.png", (255, 128, 96)), ("Sp_QvJueSe00.png", None)):
        im = rgba(res, name)
        im = tinted(im, rgb) if rgb else im
        canvas.alpha_composite(im, (bx - 19, by + 28 - 19 - 12))

    draw_text(canvas, res, "Qvziti.fnt", "1234567890", 20, 10, 0.5, (0, 0, 0))
    draw_text(canvas, res, "Qvziti.fnt", "x 42", 560, 10, 0.5, (0, 0, 0))
    draw_text(canvas, res, "ziti.fnt", "NEW Best: 99% +1 -2 .,:!?/", 20, 70, 1.0, (40, 40, 40))
    for i, name in enumerate(("Icon-100.png", "Sp_YbBeiJing02.png", "Sp_YbBeiJing01.png",
                              "xiaoshi01.png", "baoza01.png")):
        im = rgba(res, name)
        canvas.alpha_composite(im, (20 + i * 130 if i < 3 else 480 + i * 50, 1000 - im.height))
    launch = rgba(res, "Default-568h.png").resize((160, 284), Image.LANCZOS)
    sheet = Image.new("RGBA", (canvas.width + 180, canvas.height), (250, 244, 236, 255))
    sheet.alpha_composite(canvas)
    sheet.alpha_composite(launch, (canvas.width + 10, 10))
    sheet.convert("RGB").save(path)
