"""The command line: build every asset into a scratch folder, check it, then write what
changed into res/ (or, with --check, only report what differs)."""

import argparse
import shutil
import sys
import tempfile
from pathlib import Path

from PIL import Image

from . import fonts, images, layouts, particles, sounds, tables, ui_art
from .check import difference
from .preview import make_preview, make_ui_previews

ROOT = Path(__file__).resolve().parents[2]
RES = ROOT / "res"
# What the generator makes: every file in res/ but settings.json.
FILES = [*images.IMAGES, *ui_art.IMAGES, *fonts.FILES, *particles.FILES, *sounds.FILES,
         *tables.FILES, *layouts.FILES]


def is_res(out):
    return out.resolve() == RES.resolve()


def generate(out, work):
    """Writes every file into out; work keeps what lame was fed."""
    out.mkdir(parents=True, exist_ok=True)
    work.mkdir(parents=True, exist_ok=True)
    for kind in (images, fonts, particles, tables, ui_art, layouts):
        kind.make(out)
    sounds.make(out, work)


def validate(out):
    """Checks what the game relies on; returns a list of problems."""
    bad = []
    for name, size in {**images.IMAGES, **ui_art.IMAGES}.items():
        with Image.open(out / name) as im:
            if im.size != size:
                bad.append(f"{name}: {im.size} instead of {size}")
            if im.info.keys() - {"dpi"}:
                bad.append(f"{name}: metadata {sorted(im.info)}")
    bad += [f"{name}: missing" for name in FILES if not (out / name).is_file()]
    for kind in (fonts, particles, tables):
        bad += kind.validate(out)
    if not bad:  # the layout checks open the images and files listed above
        bad += layouts.validate(out)
    return bad


def build(tmp):
    fresh, work = Path(tmp) / "res", Path(tmp) / "work"
    generate(fresh, work)
    return fresh, work, validate(fresh)


def manifest_for(out):
    """The digests of the sounds res/ was made from; None for another folder, whose mp3s
    are only compared by ear (decoded)."""
    return sounds.read_manifest() if is_res(out) else None


def regenerate(out):
    if is_res(out):
        return ("res/ is out of date: run /usr/bin/python3 tools/make_assets.py and commit res/ "
                f"with tools/assets/{sounds.MANIFEST.name}")
    return f"{out} is out of date: run /usr/bin/python3 tools/make_assets.py --out {out}"


def check(out):
    with tempfile.TemporaryDirectory() as tmp:
        fresh, work, bad = build(tmp)
        manifest = manifest_for(out)
        diffs = [(n, difference(n, fresh, out, work, manifest)) for n in FILES]
    bad += [f"{n}: {why}" for n, why in diffs if why]
    if any(why for _, why in diffs):
        bad.append(regenerate(out))
    return bad


def update(fresh, out, work, manifest, names):
    """Copies into out the files whose content differs from fresh; returns their names."""
    out.mkdir(parents=True, exist_ok=True)
    changed = [n for n in names if difference(n, fresh, out, work, manifest)]
    for name in changed:
        shutil.copyfile(fresh / name, out / name)
    return changed


def write(out):
    """Writes into out the files whose content changed, keeping the others as they are, so
    that another Pillow or lame does not rewrite what holds the same."""
    with tempfile.TemporaryDirectory() as tmp:
        fresh, work, bad = build(tmp)
        changed = update(fresh, out, work, manifest_for(out), FILES)
        if is_res(out):
            sounds.write_manifest(work)
    print(f"make_assets: {len(changed)} of {len(FILES)} files written to {out}")
    return bad


def main():
    ap = argparse.ArgumentParser(
        description="Makes every art, font, particle, sound, data and layout file under res/.")
    ap.add_argument("--out", type=Path, default=RES, help="output folder (res/)")
    ap.add_argument("--check", action="store_true",
                    help="build into a temporary folder and compare its content with --out")
    ap.add_argument("--preview", type=Path, metavar="PNG",
                    help="also lay the generated sprites out into this image")
    ap.add_argument("--ui-preview", type=Path, metavar="DIR",
                    help="also draw every UI layout into DIR/ui_preview_<name>.png")
    args = ap.parse_args()
    bad = check(args.out) if args.check else write(args.out)
    if args.preview and not bad:
        make_preview(args.out, args.preview)
    if args.ui_preview and not bad:
        make_ui_previews(args.out, args.ui_preview)
    for b in bad:
        print("make_assets:", b, file=sys.stderr)
    return 1 if bad else 0
