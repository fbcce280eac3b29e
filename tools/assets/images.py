"""The play scene's sprites, the launch image, the icon and the particle textures."""

from PIL import Image, ImageDraw, ImageFont

from .draw import (DEPTH, FONT_BOLD, SS, TILE_H, TILE_W, draw_ball, draw_block, draw_path,
                   fill_poly, gem_image, grey, radial_alpha, reduce, rhombus, save, shaded_disc,
                   vgradient)

PLATFORM_W, PLATFORM_TOP_H = 816, 476

# Neutral greys for the tintable faces; the code multiplies them by the theme colour.
TOP_GREY = (255, 238)  # top -> bottom of a top face
LEFT_GREY = (208, 192)
RIGHT_GREY = (158, 142)

# What make() writes, with the exact pixel size of every image.
IMAGES = {
    "Default-568h.png": (640, 1136), "Icon-100.png": (100, 100),
    "Sp_QvJueSe01.png": (38, 38), "Sp_QvJueSe00.png": (38, 38),
    "Sp_QvFangKuai01.png": (96, 56), "Sp_QvFangKuai02.png": (48, 128),
    "Sp_QvFangKuai03.png": (48, 128), "Sp_QvFangKuai04.png": (816, 576),
    "Sp_QvZhuanShi01.png": (30, 36), "Sp_QvYinZi01.png": (36, 64),
    "Sp_YbBeiJing02.png": (110, 36), "Sp_YbBeiJing01.png": (200, 120),
    "xiaoshi01.png": (32, 32), "baoza01.png": (32, 32),
}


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


def make_ball_and_gem(out):
    size, r = 38, 17.0
    save(shaded_disc(size, r), out / "Sp_QvJueSe01.png")
    save(radial_alpha(size, size, 13.0, 12.0, 5.5, 4.2, 235, power=1.6), out / "Sp_QvJueSe00.png")

    save(reduce(gem_image(30, 36)), out / "Sp_QvZhuanShi01.png")
    # Shadow: 36 x 64, soft ellipse 28 x 8 centred 28 px below the image centre so
    # that it lands on the tile's centre and still fits inside the image.
    shadow = radial_alpha(36, 64, 18.0, 60.0, 14.0, 4.0, 120, power=1.4, rgb=(20, 20, 30))
    save(shadow, out / "Sp_QvYinZi01.png")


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


def make(out):
    make_tiles(out)
    make_ball_and_gem(out)
    make_launch(out)
    make_icon(out)
    make_banners(out)
    save(radial_alpha(32, 32, 16, 16, 15.5, 15.5, 255, power=2.0), out / "xiaoshi01.png")
    save(radial_alpha(32, 32, 16, 16, 15.5, 15.5, 255, power=1.2), out / "baoza01.png")
