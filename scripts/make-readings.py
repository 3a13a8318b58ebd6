#!/usr/bin/python3
"""Writes the Han readings table that the package finder searches.

    make-readings.py Unihan_Readings.txt.bz2 OUTPUT.cpp

Reads the Mandarin readings of every Han character from Unicode's Unihan
data (Debian's unicode-data) and writes them as const C++ arrays: code points
in ascending order, for each the indices of its readings (most customary
first) into a sorted pool of toneless ASCII syllables ("lv" for lü). The
program binary-searches them in place: nothing is parsed at start-up.

kMandarin names each character's customary reading (two for a few). The
other readings a character has in everyday use come from the frequency
count (kHanyuPinlu) and the two modern dictionaries (kTGHZ2013, kXHC1983),
so that 乐 is found as le and as yue, 行 as xing and as hang.
"""

import bz2
import os
import sys
import unicodedata

FIELDS = ("kMandarin", "kHanyuPinlu", "kTGHZ2013", "kXHC1983")


def toneless(reading):
    """'lǜ' -> 'lv', 'xíng' -> 'xing'; None for anything not a plain syllable."""
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch == "\u0308":  # the diaeresis of ü
            if not out or out[-1] != "u":
                return None
            out[-1] = "v"
        elif unicodedata.combining(ch):
            continue  # a tone mark
        elif "a" <= ch <= "z":
            out.append(ch)
        else:
            return None
    return "".join(out) or None


def readings_of(field, value):
    """The syllables a field lists, in its order."""
    result = []
    for item in value.split():
        if field == "kHanyuPinlu":
            item = item.split("(")[0]  # "lè(283)"
        elif field in ("kTGHZ2013", "kXHC1983"):
            item = item.split(":", 1)[-1]  # "0683.040:lè", also "0683.040,0684.010:lè"
        for part in item.split(","):
            syllable = toneless(part)
            if syllable:
                result.append(syllable)
    return result


def read_table(path):
    fields = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in FIELDS:
                fields.setdefault(int(code[2:], 16), {})[field] = value
    table = {}
    for code, values in fields.items():
        readings = []
        for field in FIELDS:  # kMandarin first: the customary reading leads
            for syllable in readings_of(field, values.get(field, "")):
                if syllable not in readings:
                    readings.append(syllable)
        if readings:
            table[code] = readings
    return table


def rows(values, per_line, width):
    items = [str(v) for v in values]
    for i in range(0, len(items), per_line):
        yield "    " + ", ".join(s.rjust(width) for s in items[i:i + per_line]) + ","


def write(table, out_path):
    syllables = sorted({s for readings in table.values() for s in readings})
    index = {s: i for i, s in enumerate(syllables)}
    codes = sorted(table)
    starts, readings = [], []
    for code in codes:
        starts.append(len(readings))
        readings.extend(index[s] for s in table[code])
    starts.append(len(readings))
    pool, offsets = "", []
    for s in syllables:
        offsets.append(len(pool))
        pool += s
    offsets.append(len(pool))
    if len(pool) > 0xFFFF or len(syllables) > 0xFFFF or len(readings) > 0xFFFFFFFF:
        sys.exit("make-readings.py: the table outgrew its index types")

    lines = [
        "// Made by scripts/make-readings.py from Unihan_Readings.txt; do not edit.",
        '#include "catalogue/hanreadingdata.h"',
        "",
        "namespace hanreadingdata {",
        "",
        f"extern const std::size_t CODE_COUNT = {len(codes)};",
        f"extern const std::size_t SYLLABLE_COUNT = {len(syllables)};",
        "",
        "extern const std::uint32_t CODES[] = {",
        *rows(codes, 10, 6),
        "};",
        "",
        "// Readings of CODES[i]: READINGS[READING_STARTS[i]] up to READING_STARTS[i + 1].",
        "extern const std::uint32_t READING_STARTS[] = {",
        *rows(starts, 10, 6),
        "};",
        "",
        "extern const std::uint16_t READINGS[] = {",
        *rows(readings, 16, 3),
        "};",
        "",
        "// Syllable i: SYLLABLE_TEXT from SYLLABLE_OFFSETS[i] up to SYLLABLE_OFFSETS[i + 1].",
        "extern const std::uint16_t SYLLABLE_OFFSETS[] = {",
        *rows(offsets, 16, 4),
        "};",
        "",
        "extern const char SYLLABLE_TEXT[] =",
    ]
    for i in range(0, len(pool), 90):
        lines.append(f'    "{pool[i:i + 90]}"')
    lines[-1] += ";"
    lines += ["", "} // namespace hanreadingdata", ""]
    tmp = out_path + ".tmp"
    with open(tmp, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))
    os.replace(tmp, out_path)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-readings.py Unihan_Readings.txt.bz2 OUTPUT.cpp")
    table = read_table(sys.argv[1])
    if not table:
        sys.exit("make-readings.py: no Mandarin readings in " + sys.argv[1])
    write(table, sys.argv[2])


if __name__ == "__main__":
    main()
