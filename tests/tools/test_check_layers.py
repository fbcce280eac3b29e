#!/usr/bin/env python3
"""check_layers.py on a planted tree: each kind of broken include is reported, nothing else."""
import pathlib
import subprocess
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent


class CheckLayers(unittest.TestCase):
    def test_each_planted_fault_is_reported_and_fails_the_check(self):
        run = subprocess.run(
            [sys.executable, "-B", str(HERE / "check_layers.py"), "--root",
             str(HERE / "layer_fixture")],
            capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertEqual(run.stdout.splitlines(), [
            'engine/base/Climbs.h:6: #include "engine/render/Renderer.h": '
            "base includes the higher layer render",
            "engine/platform/DrawsText.cpp:3: #include <SDL_ttf.h>: SDL_ttf belongs to render, "
            "not platform",
            'engine/render/UsesTheGame.cpp:4: #include "app/MyApp.h": '
            "the engine includes something that is not engine",
            "engine/scene/UsesSdl.cpp:1: #include <SDL.h>: SDL belongs to platform, render, "
            "not scene",
            "src/UsesCurl.cpp:1: #include <curl/curl.h>: the game uses the engine's interfaces, "
            "not the libraries under them",
            "5 include(s) break the layer rules",
        ])


if __name__ == "__main__":
    unittest.main()
