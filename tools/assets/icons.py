"""White icons for the buttons, drawn around (cx, cy) at a unit of k px on a 4x canvas
(the icons are designed on a 40-unit grid)."""

import math

from PIL import Image, ImageDraw, ImageFilter

from .draw import SS, WHITE, arc, box4, disc, paste_masked, poly, round_rect, stroke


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


def icon_sound_on(c, cx, cy, k):
    icon_speaker(c, cx, cy, k, True)


def icon_sound_off(c, cx, cy, k):
    icon_speaker(c, cx, cy, k, False)
