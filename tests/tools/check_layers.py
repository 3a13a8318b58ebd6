#!/usr/bin/env python3
"""Fails when a source file includes a header from a folder its own folder
may not use.

Usage: check_layers.py SRC_DIR
Exit status: 0 clean, 1 a forbidden include (one line each), 2 SRC_DIR is not
a source tree.
"""
import os
import re
import sys

# The arrows between the top-level folders of src/: a folder may include its
# own headers and those of every folder its arrows lead to, directly or
# further down. Top to bottom: app (and main.cpp) -> windows ->
# catalogue/music/update (one layer) -> ui -> web -> system -> config, with
# transfer a side branch into system; web and transfer know nothing of each
# other, and nothing below ui knows ui. A folder missing here may include only
# its own files, so a new folder fails the check until it is placed.
ARROWS = {
    "app": {"windows"},
    "windows": {"catalogue", "music", "update"},
    "catalogue": {"music", "update", "ui", "transfer"},
    "music": {"catalogue", "update", "ui", "transfer"},
    "update": {"catalogue", "music", "ui", "transfer"},
    "ui": {"web"},
    "web": {"system"},
    "transfer": {"system"},
    "system": {"config"},
    "config": set(),
}
# Files at the top of src/ that belong to a folder's layer.
TOP_FILES = {"main.cpp": "app"}
SOURCES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".c", ".cc", ".cpp", ".cxx", ".m", ".mm")
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def reachable(arrows):
    """Every folder each folder may include, following the arrows down."""
    allowed = {}
    for start in arrows:
        seen, todo = {start}, [start]
        while todo:
            for below in arrows.get(todo.pop(), ()):
                if below not in seen:
                    seen.add(below)
                    todo.append(below)
        allowed[start] = seen
    return allowed


ALLOWED = reachable(ARROWS)


def folder_of(rel):
    """The layer folder of a path relative to src/; a top file of no layer
    is "src", which may include nothing of the folders."""
    parts = rel.split(os.sep)
    if len(parts) == 1:
        return TOP_FILES.get(parts[0], "src")
    return parts[0]


def outside(rel):
    return rel.split(os.sep)[0] == os.pardir


def resolve(include, including_dir, src_root):
    """Where the compiler finds a quoted include: next to the including file
    first, then from src/. Returns the path relative to src/ (starting with
    ".." once the search has left src/), or None for a header that is not in
    the tree (a system or generated one)."""
    for base in (including_dir, src_root):
        rel = os.path.relpath(os.path.normpath(os.path.join(base, include)), src_root)
        if outside(rel) or os.path.isfile(os.path.join(src_root, rel)):
            return rel
    return None


def forbidden_includes(src):
    src_root = os.path.realpath(src)
    found = []
    for root, dirs, files in os.walk(src_root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src_root)
            folder = folder_of(rel)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = resolve(m.group(1), root, src_root)
                    if target is None:
                        continue
                    where = f"{os.path.join(src, rel)}:{number}: {folder} includes {m.group(1)}"
                    if outside(target):
                        found.append(where + " (outside the source tree)")
                    elif folder_of(target) not in ALLOWED.get(folder, set()) | {folder}:
                        found.append(where)
    return found


if __name__ == "__main__":
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../src")
    if not os.path.isdir(src) or not any(os.path.isdir(os.path.join(src, d)) for d in ALLOWED):
        print(f"check_layers: no source tree at {src}", file=sys.stderr)
        sys.exit(2)
    bad = forbidden_includes(src)
    print("\n".join(bad) if bad else "check_layers: every include follows the layer table")
    sys.exit(1 if bad else 0)
