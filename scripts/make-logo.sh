#!/usr/bin/env bash
# Draws the program's logo (src/resources/logo.png, 125 x 125): a green
# rounded tile with a white "K". Needs imagemagick and fonts-wqy-microhei.
set -euo pipefail
cd "$(dirname "$0")/.."
convert -size 125x125 xc:none \
    -fill '#32C864' -draw 'roundrectangle 4,4 120,120 26,26' \
    -fill '#26AA47' -draw 'roundrectangle 4,84 120,120 26,26' \
    -fill '#32C864' -draw 'rectangle 4,84 120,100' \
    -fill white -font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc -pointsize 78 \
    -gravity center -annotate +0-4 'K' \
    -strip src/resources/logo.png
echo "make-logo: wrote src/resources/logo.png"
