#!/usr/bin/env python3
"""Checks the include rules of the engine's layer stack.

- A file of an engine layer includes only its own layer and the layers below it.
- The engine includes nothing of the game (every quoted engine include starts with "engine/").
- Third-party headers appear only in the layers that wrap them, never in the game.

Usage: check_layers.py [--root DIR]   (DIR holds engine/ and src/; default: the repository)
Prints every broken rule and exits 1 when there is one.
"""
import argparse
import pathlib
import re
import sys

# Lowest first: a layer may include the ones before it.
LAYERS = ["base", "platform", "render", "scene", "action", "core", "ui"]

# Header prefix -> the engine layers that may include it; the first matching prefix counts.
THIRD_PARTY = {
    "SDL_image": {"render"},
    "SDL_ttf": {"render"},
    "SDL_mixer": {"platform"},
    "SDL": {"platform", "render"},
    "curl/": {"platform"},
    "openssl/": {"platform"},
    "pugixml": {"platform", "render"},
    "fontconfig/": {"render"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp"}


def third_party_owner(header):
    for prefix, layers in THIRD_PARTY.items():
        if header.startswith(prefix):
            return prefix, layers
    return None, None


def check(root):
    problems = []
    for path in sorted(root.glob("engine/**/*")):
        if path.suffix not in SOURCES:
            continue
        rel = path.relative_to(root)
        layer = rel.parts[1] if len(rel.parts) > 2 else None
        if layer not in LAYERS:
            problems.append(f"{rel}: not in a layer folder ({', '.join(LAYERS)})")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, header = m.groups()
            where = f"{rel}:{number}: {line.strip()}"
            if quote == '"':
                parts = header.split("/")
                if parts[0] != "engine" or len(parts) < 3:
                    problems.append(f"{where}: the engine includes something that is not engine")
                elif parts[1] not in LAYERS:
                    problems.append(f"{where}: unknown engine folder {parts[1]}")
                elif LAYERS.index(parts[1]) > LAYERS.index(layer):
                    problems.append(f"{where}: {layer} includes the higher layer {parts[1]}")
            else:
                prefix, allowed = third_party_owner(header)
                if prefix and layer not in allowed:
                    problems.append(
                        f"{where}: {prefix} belongs to {', '.join(sorted(allowed))}, not {layer}")
    for path in sorted(root.glob("src/**/*")):
        if path.suffix not in SOURCES:
            continue
        rel = path.relative_to(root)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and m.group(1) == "<" and third_party_owner(m.group(2))[0]:
                problems.append(f"{rel}:{number}: {line.strip()}: the game uses the engine's "
                                "interfaces, not the libraries under them")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parents[2])
    args = parser.parse_args()
    problems = check(args.root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layer rules")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
