#!/usr/bin/env python3
"""Runs check_layers.py on layers_fixture/, a tiny tree whose forbidden
includes are known: it must report exactly those and exit with 1, so neither
a crash nor a silent pass of the check goes unnoticed."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "layers_fixture")
# The allowed includes beside these (main.cpp as app, a climb into the own
# folder, a climb down to config, a generated header) must stay unreported.
EXPECTED = [
    "system/linux/x_linux.cpp:3: system includes ../../ui/controls.h",
    "transfer/fetch.h:1: transfer includes ../../outside.h (outside the source tree)",
    "web/page.cpp:1: web includes transfer/fetch.h",
]

run = subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), FIXTURE],
                     capture_output=True, text=True)
prefix = FIXTURE + os.sep
got = sorted(line[len(prefix):] if line.startswith(prefix) else line
             for line in run.stdout.splitlines())
if run.returncode != 1 or got != EXPECTED:
    print(f"check_layers exited {run.returncode}; expected 1 and:", *EXPECTED, "got:",
          *got, run.stderr, sep="\n")
    sys.exit(1)
print("check_layers reports exactly the fixture's forbidden includes")
