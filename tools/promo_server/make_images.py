#!/usr/bin/python3
"""Makes the promotion images that promo_server serves (images/*.png).

Run from anywhere:  /usr/bin/python3 tools/promo_server/make_images.py

The output is deterministic (no randomness, no PNG metadata), so running it again gives the
same files. Each image is a poster for one made-up app: a soft vertical gradient, a simple
emblem and the app's name.
"""

from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

WIDTH, HEIGHT = 480, 640
OUT = Path(__file__).resolve().parent / "images"
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"

POSTERS = {
    # file: (top colour, bottom colour, accent, title, emblem)
    "skyhop.png": ((120, 196, 255), (40, 84, 170), (255, 220, 90), "Sky Hop", "clouds"),
    "tilestack.png": ((255, 180, 120), (170, 60, 70), (255, 245, 230), "Tile Stack", "tiles"),
    "isorun.png": ((150, 230, 180), (30, 110, 110), (255, 255, 255), "Iso Run", "path"),
}


def gradient(top, bottom):
    image = Image.new("RGB", (WIDTH, HEIGHT))
    draw = ImageDraw.Draw(image)
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(0, y), (WIDTH, y)], fill=colour)
    return image


def shadowed(image, shape):
    """Draws shape (a function of a draw and an offset) with a soft shadow beneath it."""
    shadow = Image.new("L", image.size, 0)
    shape(ImageDraw.Draw(shadow), (6, 10), 110)
    image.paste((0, 0, 0), mask=shadow.filter(ImageFilter.GaussianBlur(8)))
    shape(ImageDraw.Draw(image), (0, 0), None)


def emblem(image, kind, accent):
    cx, cy = WIDTH // 2, 260

    def clouds(draw, off, fill):
        ox, oy = off
        for dx, dy, r in ((-70, 20, 55), (0, -10, 75), (75, 25, 50)):
            draw.ellipse([cx + dx - r + ox, cy + dy - r + oy, cx + dx + r + ox, cy + dy + r + oy],
                         fill=fill if fill is not None else (250, 250, 255))
        draw.ellipse([cx - 25 + ox, cy - 150 + oy, cx + 25 + ox, cy - 100 + oy],
                     fill=fill if fill is not None else accent)

    def tiles(draw, off, fill):
        ox, oy = off
        for row in range(4):
            w = 220 - row * 40
            top = cy + 90 - row * 55
            draw.rounded_rectangle([cx - w // 2 + ox, top + oy, cx + w // 2 + ox, top + 45 + oy],
                                   radius=10, fill=fill if fill is not None else accent)

    def path(draw, off, fill):
        ox, oy = off
        for i in range(5):
            x = cx - 120 + i * 60 + ox
            y = cy + 100 - i * 50 + oy
            draw.polygon([(x, y - 28), (x + 48, y), (x, y + 28), (x - 48, y)],
                         fill=fill if fill is not None else accent)
        draw.ellipse([cx + 110 + ox, cy - 130 + oy, cx + 150 + ox, cy - 90 + oy],
                     fill=fill if fill is not None else (240, 90, 90))

    shadowed(image, {"clouds": clouds, "tiles": tiles, "path": path}[kind])


def poster(top, bottom, accent, title, kind):
    image = gradient(top, bottom)
    emblem(image, kind, accent)
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, 64)
    box = draw.textbbox((0, 0), title, font=font)
    x = (WIDTH - (box[2] - box[0])) // 2
    draw.text((x + 3, 463), title, font=font, fill=(0, 0, 0))
    draw.text((x, 460), title, font=font, fill=(255, 255, 255))
    small = ImageFont.truetype(FONT, 26)
    line = "Tap to play"
    box = draw.textbbox((0, 0), line, font=small)
    draw.text(((WIDTH - (box[2] - box[0])) // 2, 550), line, font=small, fill=accent)
    return image


def main():
    OUT.mkdir(exist_ok=True)
    for name, look in POSTERS.items():
        poster(*look).save(OUT / name, optimize=True)
        print(OUT / name)


if __name__ == "__main__":
    main()
