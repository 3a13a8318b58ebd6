#!/usr/bin/env bash
# Draws the program's logo (src/resources/logo.png, 125 x 125) and the
# desktop icon (packaging/kivo-launcher.png, 128 x 128): a green rounded
# tile with a white "K". Needs imagemagick and fonts-wqy-microhei.
set -euo pipefail
cd "$(dirname "$0")/.."

# draw SIZE FILE: the tile at any size, its darker band in the lowest third.
draw() {
    local n=$1 e=$(( $1 - 5 )) band=$(( $1 * 2 / 3 + 1 ))
    convert -size "${n}x${n}" xc:none \
        -fill '#32C864' -draw "roundrectangle 4,4 $e,$e 26,26" \
        -fill '#26AA47' -draw "roundrectangle 4,$band $e,$e 26,26" \
        -fill '#32C864' -draw "rectangle 4,$band $e,$(( band + 16 ))" \
        -fill white -font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc \
        -pointsize $(( n * 5 / 8 )) -gravity center -annotate +0-4 'K' \
        -strip "$2"
}

draw 125 src/resources/logo.png
draw 128 packaging/kivo-launcher.png
echo "make-logo: wrote src/resources/logo.png and packaging/kivo-launcher.png"
