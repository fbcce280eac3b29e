"""The content comparison behind --check and the writing of res/: files that hold the same
under other bytes pass, files that hold something else do not.

Run from tools/:  /usr/bin/python3 -m unittest assets.test_check
"""

import array
import json
import plistlib
import subprocess
import tempfile
import unittest
import wave
from pathlib import Path

from PIL import Image, PngImagePlugin

from . import sounds
from .check import difference
from .cli import update
from .layouts import resolve


class Folders(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.fresh, self.old, self.work = (Path(tmp.name) / d for d in ("fresh", "old", "work"))
        for d in (self.fresh, self.old, self.work):
            d.mkdir()

    def diff(self, name, manifest=None):
        return difference(name, self.fresh, self.old, self.work, manifest)


def picture():
    im = Image.new("RGBA", (8, 6), (10, 20, 30, 0))
    im.putpixel((1, 1), (200, 100, 50, 255))
    return im


class FilesByContent(Folders):
    def test_png_compares_decoded_pixels(self):
        picture().save(self.fresh / "a.png", compress_level=9)
        info = PngImagePlugin.PngInfo()
        info.add_text("Software", "another writer")
        picture().save(self.old / "a.png", compress_level=1, pnginfo=info)
        self.assertNotEqual((self.fresh / "a.png").read_bytes(), (self.old / "a.png").read_bytes())
        self.assertIsNone(self.diff("a.png"))

        changed = picture()
        changed.putpixel((3, 2), (10, 20, 31, 0))  # a colour under zero alpha still counts
        changed.save(self.old / "a.png")
        self.assertEqual(self.diff("a.png"), "pixels differ, the first at (3, 2)")
        picture().convert("RGB").save(self.old / "a.png")
        self.assertEqual(self.diff("a.png"), "RGB 8x6 instead of RGBA 8x6")

    def test_text_formats_compare_what_they_say(self):
        fnt = 'info face="Liberation Sans" size=48\nchar id=48   x=2     width=30\n'
        plist = {"speed": 250.0, "emitterType": 0, "textureFileName": "baoza01.png"}
        cases = [  # name, fresh, the same said otherwise, something else
            ("t.json", '{"a": 1, "b": [1, 2]}', '{\n  "b": [1,2],\n  "a": 1\n}\n',
             '{"a": 1.0, "b": [1, 2]}'),
            ("u.json", '{"on": true}', '{ "on" : true }', '{"on": 1}'),
            ("e.plist", plistlib.dumps(plist, sort_keys=True),
             plistlib.dumps(plist, sort_keys=False), plistlib.dumps({**plist, "speed": 250.5})),
            ("f.fnt", fnt, fnt.replace("   x=2     ", " x=2 "), fnt.replace("x=2", "x=3")),
        ]
        for name, fresh, same, other in cases:
            with self.subTest(name):
                write = "write_bytes" if isinstance(fresh, bytes) else "write_text"
                getattr(self.fresh / name, write)(fresh)
                getattr(self.old / name, write)(same)
                self.assertIsNone(self.diff(name))
                getattr(self.old / name, write)(other)
                self.assertRegex(self.diff(name), "differs$")

    def test_wav_compares_samples(self):
        for folder, last in ((self.fresh, 7), (self.old, 8)):
            with wave.open(str(folder / "s.wav"), "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(44100)
                w.writeframes(array.array("h", [0, 5, -5, last]).tobytes())
        self.assertEqual(self.diff("s.wav"), "the sound differs")

    def test_missing_and_unreadable_files_are_named(self):
        picture().save(self.fresh / "a.png")
        (self.fresh / "t.json").write_text("{}")
        self.assertEqual(self.diff("a.png"), "missing")
        (self.old / "a.png").write_bytes(b"not a picture")
        (self.old / "t.json").write_text("{")
        self.assertRegex(self.diff("a.png"), "^unreadable")
        self.assertRegex(self.diff("t.json"), "^unreadable")

    def test_writing_keeps_files_that_hold_the_same(self):
        picture().save(self.fresh / "a.png", compress_level=9)
        picture().save(self.old / "a.png", compress_level=0)
        kept = (self.old / "a.png").read_bytes()
        (self.fresh / "t.json").write_text('{"a": 2}')
        (self.old / "t.json").write_text('{"a": 1}')
        (self.fresh / "n.json").write_text("[]")
        names = ["a.png", "t.json", "n.json"]
        self.assertEqual(update(self.fresh, self.old, self.work, None, names), ["t.json", "n.json"])
        self.assertEqual((self.old / "a.png").read_bytes(), kept)
        self.assertEqual(json.loads((self.old / "t.json").read_text()), {"a": 2})
        self.assertTrue((self.old / "n.json").is_file())


class Mp3ByItsSound(Folders):
    def setUp(self):
        super().setUp()
        for name, freq in (("x.mp3", 900), ("y.mp3", 700)):
            sounds.source(self.work, name).write_bytes(
                sounds.wav_bytes(sounds.click(0.08, freq, 0.3, 45, 0.2, 4), 0.6))
        self.manifest = {n: sounds.digest(self.work, n) for n in ("x.mp3", "y.mp3")}

    def encode(self, name, options, source="x.mp3"):
        subprocess.run(["lame", "--quiet", *options, str(sounds.source(self.work, source)),
                        str(self.old / name)], check=True)

    def test_the_same_samples_pass_under_other_encoder_settings(self):
        self.encode("x.mp3", sounds.LAME_OPTIONS)
        self.assertIsNone(self.diff("x.mp3", self.manifest))
        self.encode("x.mp3", ["-m", "m", "-b", "128", "-q", "7"])
        self.assertIsNone(self.diff("x.mp3", self.manifest))

    def test_another_sound_fails(self):
        self.encode("x.mp3", sounds.LAME_OPTIONS, source="y.mp3")
        self.assertRegex(self.diff("x.mp3", self.manifest), r"^decodes to another sound \(-?\d")

    def test_changed_samples_or_options_fail_through_the_manifest(self):
        self.encode("x.mp3", sounds.LAME_OPTIONS)
        self.assertRegex(self.diff("x.mp3", {"x.mp3": self.manifest["y.mp3"]}),
                         sounds.MANIFEST.name)
        self.assertRegex(self.diff("x.mp3", {}), sounds.MANIFEST.name)
        self.assertIsNone(self.diff("x.mp3"))  # no manifest speaks for this folder

    def test_a_decoder_that_keeps_the_encoder_delay_still_matches(self):
        src = sounds.read_wav(sounds.source(self.work, "x.mp3"))[1]
        late = array.array("h", [0] * 1105) + src + array.array("h", [0] * 600)
        self.assertGreater(sounds.snr_db(src, late), 60)
        self.assertLess(sounds.snr_db(src, src[300:]), sounds.MIN_SNR_DB)


class LayoutData(unittest.TestCase):
    def test_values_by_screen_size(self):
        widget = {"//": "a note", "name": "b", "pos": {"iph5": [1, 2], "ipad": [3, 4]},
                  "scale": {"iph4": [0.8, 0.8]}, "children": [{"tag": {"iph4": 0}}]}
        self.assertEqual(resolve(widget, "iph5"), {"name": "b", "pos": [1, 2], "children": [{}]})
        self.assertEqual(resolve(widget, "iph4"),
                         {"name": "b", "scale": [0.8, 0.8], "children": [{"tag": 0}]})
        self.assertEqual(list(resolve(widget, "ipad")), ["name", "pos", "children"])


if __name__ == "__main__":
    unittest.main()
