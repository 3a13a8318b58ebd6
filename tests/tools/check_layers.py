#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

The layers, top to bottom: app, windows, catalogue/music/update,
net/platform, config. Folders of one layer may include each other.
"""
import os
import re
import sys

RANK = {"app": 5, "windows": 4, "catalogue": 3, "music": 3, "update": 3,
        "net": 2, "platform": 2, "config": 1}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def upward_includes(src_root):
    found = []
    for root, _, files in os.walk(src_root):
        rel = os.path.relpath(root, src_root).split(os.sep)
        layer = rel[0]
        if layer not in RANK:
            continue
        for name in sorted(files):
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")[0]
                    if target in RANK and RANK[target] > RANK[layer]:
                        found.append(f"{path}:{number}: {layer} includes {m.group(1)}")
    return found


if __name__ == "__main__":
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../src")
    if not os.path.isdir(os.path.join(src, "app")):
        sys.exit(f"check_layers: no source tree at {src}")
    bad = upward_includes(src)
    print("\n".join(bad) if bad else "check_layers: every include points down or sideways")
    sys.exit(1 if bad else 0)
