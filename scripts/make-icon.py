#!/usr/bin/python3
"""Makes the Windows program's icon from its logo, at every size Windows
asks for (16 to 256 pixels), at build time.

    make-icon.py LOGO.png OUT.ico
"""
import sys

from PIL import Image

SIZES = [16, 20, 24, 32, 40, 48, 64, 96, 128, 256]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-icon.py LOGO.png OUT.ico")
    logo = Image.open(sys.argv[1]).convert("RGBA")
    # The largest size from the logo itself; the smaller ones from it.
    big = logo.resize((256, 256), Image.LANCZOS)
    big.save(sys.argv[2], format="ICO", sizes=[(n, n) for n in SIZES])


if __name__ == "__main__":
    main()
