#!/usr/bin/env bash
# Draws the program's logo (src/resources/logo.png, 125 x 125, and three
# times that, logo-large.png, for screens of a higher scale) and the desktop
# icon (packaging/kivo-launcher.png, 128 x 128): a green rounded tile with a
# white "K". Needs imagemagick and fonts-wqy-microhei.
set -euo pipefail
cd "$(dirname "$0")/.."

# draw SIZE FILE [K]: the tile at any size, its darker band in the lowest
# third; K times the margins and corners of the plain size (default 1).
draw() {
    local k=${3:-1}
    local n=$1 m=$(( 4 * k )) e=$(( $1 - 5 * k )) band=$(( $1 * 2 / 3 + k )) r=$(( 26 * k ))
    convert -size "${n}x${n}" xc:none \
        -fill '#32C864' -draw "roundrectangle $m,$m $e,$e $r,$r" \
        -fill '#26AA47' -draw "roundrectangle $m,$band $e,$e $r,$r" \
        -fill '#32C864' -draw "rectangle $m,$band $e,$(( band + 16 * k ))" \
        -fill white -font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc \
        -pointsize $(( n * 5 / 8 )) -gravity center -annotate +0-$(( 4 * k )) 'K' \
        -strip "$2"
}

draw 125 src/resources/logo.png
draw 375 src/resources/logo-large.png 3
draw 128 packaging/kivo-launcher.png
echo "make-logo: wrote src/resources/logo.png, logo-large.png and packaging/kivo-launcher.png"
