#!/usr/bin/env bash
# Draws the program's logo (src/resources/logo.png, 125 x 125) and the
# desktop icon (packaging/kivo-launcher.png, 128 x 128): a green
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
# The desktop icon of the package, 128 x 128, the same design.
convert -size 128x128 xc:none \
    -fill '#32C864' -draw 'roundrectangle 4,4 123,123 26,26' \
    -fill '#26AA47' -draw 'roundrectangle 4,86 123,123 26,26' \
    -fill '#32C864' -draw 'rectangle 4,86 123,102' \
    -fill white -font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc -pointsize 80 \
    -gravity center -annotate +0-4 'K' \
    -strip packaging/kivo-launcher.png
echo "make-logo: wrote src/resources/logo.png and packaging/kivo-launcher.png"
