"""Compares a fresh build with a folder by what the files hold, not by their bytes, so that
another Pillow or lame writing the same content differently counts as the same."""

import json
import plistlib
import wave

from PIL import Image

from . import sounds
from .fonts import read_fnt


def first_difference(a, b):
    """Index of the first byte where two equally long byte strings differ."""
    lo, hi = 0, len(a)
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if a[lo:mid] != b[lo:mid]:
            hi = mid
        else:
            lo = mid
    return lo


def png_difference(fresh, old):
    with Image.open(fresh) as a, Image.open(old) as b:
        if (a.mode, a.size) != (b.mode, b.size):
            return f"{b.mode} {b.size[0]}x{b.size[1]} instead of {a.mode} {a.size[0]}x{a.size[1]}"
        pa, pb = a.tobytes(), b.tobytes()
        if pa != pb:
            i = first_difference(pa, pb) // len(a.getbands())
            return f"pixels differ, the first at ({i % a.width}, {i // a.width})"
        if a.getpalette() != b.getpalette():
            return "the palette differs"
    return None


def canonical_json(path):
    # Dumped again so that 1, 1.0 and true stay apart while key order and spacing do not count.
    return json.dumps(json.loads(path.read_text(encoding="utf-8")), sort_keys=True)


def canonical_plist(path):
    return plistlib.dumps(plistlib.loads(path.read_bytes()), sort_keys=True)


def wav_content(path):
    with wave.open(str(path), "rb") as w:
        return w.getparams()[:3], w.readframes(w.getnframes())


def compared_by(read, what):
    def compare(fresh, old):
        return None if read(fresh) == read(old) else f"{what} differs"
    return compare


COMPARE = {
    ".png": png_difference,
    ".json": compared_by(canonical_json, "the data"),
    ".plist": compared_by(canonical_plist, "the emitter"),
    ".fnt": compared_by(read_fnt, "the font description"),
    ".wav": compared_by(wav_content, "the sound"),
}


def difference(name, fresh, folder, work, manifest):
    """Why folder/name does not hold what fresh/name does (None when it does); work is the
    scratch folder of the build that made fresh, manifest the one of res/ (or None)."""
    if not (folder / name).is_file():
        return "missing"
    try:
        if name.endswith(".mp3"):
            return sounds.mp3_difference(name, folder, work, manifest)
        compare = COMPARE.get((folder / name).suffix)
        if compare is None:
            return None if (fresh / name).read_bytes() == (folder / name).read_bytes() \
                else "the bytes differ"
        return compare(fresh / name, folder / name)
    except (OSError, ValueError, EOFError, KeyError, wave.Error,
            plistlib.InvalidFileException) as e:
        return f"unreadable ({e})"
