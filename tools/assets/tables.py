"""The small data tables the game loads: ball colours and prices, the shop's offers,
resurrection costs, scene colours and the prize machine."""

import json

FILES = ["Ball.json", "shop.json", "Resurrection.json", "Scene.json", "Gashapon.json"]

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


def make(out):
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


def validate(out):
    bad = []
    balls = json.loads((out / "Ball.json").read_text())
    prices = [b["Price"] for b in balls]
    if [b["ID"] for b in balls] != list(range(1, 25)) or prices[0] != 0 or \
            any(a >= b for a, b in zip(prices, prices[1:])) or \
            len({(b["R"], b["G"], b["B"]) for b in balls}) != 24:
        bad.append("Ball.json: needs IDs 1..24, price 0 first, rising prices, distinct colours")
    for name in FILES[1:]:
        try:
            json.loads((out / name).read_text())
        except ValueError as e:
            bad.append(f"{name}: unreadable ({e})")
    return bad
