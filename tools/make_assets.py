#!/usr/bin/python3
"""Makes every committed art, font, particle, sound, data and layout file under res/.

Run from the repository root:  /usr/bin/python3 tools/make_assets.py [--out DIR] [--check]

The generator itself is the package tools/assets (see tools/README.md). --check builds into
a temporary folder, validates the result and compares what its files hold with res/.
"""

import os
import sys
from pathlib import Path

try:
    import PIL  # noqa: F401 -- only whether Pillow is there
except ImportError:  # another python3 on PATH; Debian's has Pillow
    if sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise SystemExit("make_assets: Pillow is missing; install python3-pil (scripts/install-deps)")

sys.path.insert(0, str(Path(__file__).resolve().parent))

from assets.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
