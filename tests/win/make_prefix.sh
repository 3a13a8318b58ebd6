#!/usr/bin/env bash
# Makes the 64-bit Wine prefix the Windows suites share, afresh: Chinese
# text in the system's own dialogues needs a font for the Windows names.
#   make_prefix.sh PREFIX        (WINEPREFIX, WINEARCH and the rest set)
set -euo pipefail
rm -rf "$1"
/usr/lib/wine/wine64 wineboot --init
for font in SimSun NSimSun "Microsoft YaHei" "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" \
        /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null
done
/usr/lib/wine/wine64 wineserver -w 2>/dev/null || /usr/lib/wine/wineserver -w
test -f "$1/system.reg"
