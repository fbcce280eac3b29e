"""Art of the title overlay, the shop, the result overlay with its rating prompt, the
promotion overlay and the secondary scenes: buttons, plates, titles and cards."""

from PIL import ImageDraw

from .draw import (TILE_H, box4, canvas, disc, draw_ball, draw_path, fit_text,
                   gem_image, radial_alpha, reduce, round_rect, save, shaded_disc, text)
from .icons import (icon_arrow_left, icon_bag, icon_bars, icon_check, icon_cross, icon_grid,
                    icon_home, icon_lock, icon_play, icon_replay, icon_share, icon_sound_off,
                    icon_sound_on, icon_star)

# The UI palette: the coral of the launch image, the lagoon and meadow tile colours, a
# warm gold, and a slate for secondary actions. Each colour has a darker lip under it.
CORAL = ((240, 112, 118), (226, 88, 98), (186, 62, 76))
TEAL = ((84, 190, 206), (60, 168, 188), (38, 126, 146))
GOLD = ((255, 200, 88), (250, 174, 52), (206, 128, 30))
GREEN = ((110, 206, 130), (80, 186, 108), (50, 144, 80))
SLATE = ((150, 156, 170), (124, 130, 146), (88, 94, 110))
WARM = ((246, 132, 104), (230, 110, 84), (186, 80, 60))
INK = (64, 64, 76)

# What make() writes, with the exact pixel size of every image.
IMAGES = {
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


def save_disc_buttons(out, size, rows):
    """Round buttons of one size from rows of (file name, shade, icon)."""
    for name, shade, icon in rows:
        save(reduce(disc_button(size, shade, icon)), out / name)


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
    save_disc_buttons(out, 104, (
        ("Bt_QvPingFen01.png", GOLD, icon_star),
        ("Bt_ShengYin01.png", SLATE, icon_sound_on),
        ("Bt_ShengYin02.png", SLATE, icon_sound_off),
        ("Bt_QvGengDuo01.png", TEAL, icon_grid),
        ("Bt_QvShangDian01.png", CORAL, icon_bag),
    ))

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
    # The shop's ball: the small ball's shading at twice the size (white, tinted by the code).
    save(shaded_disc(76, 34.0), out / "Sp_QvJueSe01big.png")
    save(radial_alpha(76, 76, 26.0, 24.0, 11.0, 8.4, 235, power=1.6), out / "Sp_QvJueSe00big.png")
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
    save_disc_buttons(out, 104, (("Bt_QvPaiMing01.png", GOLD, icon_bars),
                                 ("Bt_QvFenXiang01.png", TEAL, icon_share),
                                 ("Bt_QvZhuYe01.png", CORAL, icon_home)))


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
    save(reduce(disc_button(150, WARM, icon_play, lip=8)), out / "Bt_KdKaiShi01.png")
    save_disc_buttons(out, 96, (
        ("Bt_KdPingFen01.png", GOLD, icon_star),
        ("Bt_KdShengYin_ON01.png", SLATE, icon_sound_on),
        ("Bt_KdShengYin_OFF01.png", SLATE, icon_sound_off),
        ("Bt_KdPaiMing01.png", GREEN, icon_bars),
        ("Bt_KdGenDuo01.png", TEAL, icon_grid),
        ("Bt_KdFenXiang01.png", WARM, icon_share),
    ))


def make(out):
    make_title_art(out)
    make_shop_art(out)
    make_result_art(out)
    make_prompt_art(out)
    make_promo_art(out)
    make_secondary_art(out)
