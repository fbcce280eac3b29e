"""UI layout files: the widget trees of layouts.json (beside this file), one file per screen
size, and the checks that they suit the code that loads them."""

import json
from pathlib import Path

from PIL import Image

from .tables import write_json

DATA = Path(__file__).with_name("layouts.json")
# Design sizes of the layout variants.
VARIANTS = {"iph5": (640, 1136), "iph4": (640, 960), "ipad": (768, 1024)}
# The files the game loads, by kind of layout, with the variant each is drawn at.
KINDS = {
    "title": {f"mainLy_{v}.json": v for v in VARIANTS},
    "shop": {f"shoply_{v}.json": v for v in VARIANTS},
    "result": {f"resultLy_{v}.json": v for v in VARIANTS},
    "secondary": {"mainLy1.json": "iph5", "mainLy2.json": "iph4", "mainLy3.json": "ipad"},
}
FILES = [f for files in KINDS.values() for f in files]
SECONDARY_ROOT_TAG = 3  # the secondary scenes find their layout root by this tag
# The widgets that the game's code looks up in each kind of layout, with their kinds, and
# whether they must be children of the layout root itself.
REQUIRED = {
    "title": ({"Bt_QvPingFen01": "Button", "Bt_QvMoShi01_en": "Button",
               "Bt_ShengYin01": "Button", "Bt_QvGengDuo01": "Button",
               "Bt_QvMoShi02_en": "Button", "Bt_QvShangDian01": "Button",
               "Sp_QvBiaoTi01_en": "ImageView"}, False),
    "shop": ({"Bt_QvFanHui01": "Button", "Sp_QvZuanShi01": "ImageView"}, False),
    "result": ({"Bt_QvKaiShi01": "Button", "Bt_QvPaiMing01": "Button",
                "Bt_QvFenXiang01": "Button", "Bt_QvZhuYe01": "Button",
                "Sp_QvFenShu01": "ImageView", "Sp_QvZuiGaoFen01": "ImageView"}, True),
    "secondary": ({"Bt_KdPingFen01": "Button", "Bt_KdKaiShi01": "Button",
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


def kind_of(file):
    return next(kind for kind, files in KINDS.items() if file in files)


def variant_size(file):
    return VARIANTS[KINDS[kind_of(file)][file]]


def resolve(value, variant):
    """The value for one screen size: notes dropped, {size: value} picked (None when the
    size is left out, and then the key goes)."""
    if isinstance(value, list):
        return [resolve(v, variant) for v in value]
    if not isinstance(value, dict):
        return value
    if value and value.keys() <= VARIANTS.keys():
        return resolve(value.get(variant), variant)
    picked = ((k, resolve(v, variant)) for k, v in value.items() if k != "//")
    return {k: v for k, v in picked if v is not None}


def layouts(data_path=DATA):
    """Every layout file by name, as written."""
    data = json.loads(Path(data_path).read_text(encoding="utf-8"))
    files = {}
    for kind, names in KINDS.items():
        for file, variant in names.items():
            w, h = VARIANTS[variant]
            tree = resolve(data[kind], variant)
            files[file] = {"version": 1, "designSize": [w, h],
                           "root": {"type": "Panel", "name": "root", "tag": tree["tag"],
                                    "size": [w, h], "children": tree["children"]}}
    return files


def make(out):
    for name, value in layouts().items():
        write_json(out / name, value)


# ----------------------------------------------------------------------------- checks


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


def check_root(file, data):
    W, H = variant_size(file)
    root, bad = data["root"], []
    if data.get("version") != 1 or data.get("designSize") != [W, H]:
        bad.append(f"{file}: needs version 1 and designSize {[W, H]}")
    if root.get("type") != "Panel" or root.get("size") != [W, H]:
        bad.append(f"{file}: the root must be a Panel of the design size {[W, H]}")
    want_tag = SECONDARY_ROOT_TAG if kind_of(file) == "secondary" else None
    if root.get("tag", -1) in (0, 1) or (want_tag and root.get("tag") != want_tag):
        bad.append(f"{file}: root tag {root.get('tag')} "
                   f"{'must be ' + str(want_tag) if want_tag else 'clashes with 0 or 1'}")
    return bad


def check_required(file, boxes):
    names, direct = REQUIRED[kind_of(file)]
    found = {n: (node, d) for n, node, _, d in boxes}
    bad = []
    for n, t in names.items():
        if n not in found:
            bad.append(f"{file}: no widget {n}")
        elif found[n][0]["type"] != t:
            bad.append(f"{file}: {n} is of kind {found[n][0]['type']}; the code expects {t}")
        elif direct and found[n][1] != 1:
            bad.append(f"{file}: {n} must be a child of the layout root")
    if len(found) != len(boxes):
        bad.append(f"{file}: widget names repeat")
    return bad


def check_placement(file, boxes):
    W, H = variant_size(file)
    screen, zone = (0, 0, W, H), counter_zone(W, H)
    items = [(n, node, b) for n, node, b, d in boxes if d > 0]
    bad = []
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
    return bad


def check_images(out):
    bad = []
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


def validate(out):
    """Reads every layout back from out; the images it names must be there too."""
    bad = []
    for file in FILES:
        try:
            data = json.loads((out / file).read_text(encoding="utf-8"))
        except (OSError, ValueError) as e:
            bad.append(f"{file}: unreadable ({e})")
            continue
        try:
            bad += check_root(file, data)
            boxes = widget_boxes(out, data["root"])
        except OSError as e:
            bad.append(f"{file}: a widget's image is missing ({e})")
            continue
        except (KeyError, TypeError, ValueError) as e:
            bad.append(f"{file}: a widget lacks a key or has one of the wrong form ({e!r})")
            continue
        bad += check_required(file, boxes) + check_placement(file, boxes)
    return bad + check_images(out)
