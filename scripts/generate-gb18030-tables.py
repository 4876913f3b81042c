#!/usr/bin/env python3
"""Writes src/textops/gb18030_tables.inc, the GB18030 tables of codepage.cc,
from glibc's iconv. Run it once; its output is committed.

The tables hold the decoding direction: the code point of every two-byte
form, and the four-byte forms of the Basic Multilingual Plane as ranges. The
encoding direction is their inverse, built when the program first needs it;
this script checks that the inverse (a two-byte form before a four-byte one,
the supplementary planes by arithmetic) encodes every Unicode scalar value
exactly as iconv does, and stops otherwise.
"""
import os
import sys

from glibc_iconv import Converter, hex_lines

decode = Converter("UTF-32BE", "GB18030")
encode = Converter("GB18030", "UTF-32BE")

LEADS = range(0x81, 0xFF)
TRAILS = range(0x40, 0x100)  # the table's columns; 0x7F and 0xFF are no trail bytes
SUPPLEMENTARY_START = 0x2E248  # the four-byte index of U+10000 (90 30 81 30)


def code_point(gb18030):
    utf32 = decode(gb18030)
    if utf32 is None:
        return None
    if len(utf32) != 4:
        sys.exit(f"{gb18030.hex()} decodes to more than one character")
    return int.from_bytes(utf32, "big")


def four_byte_form(index):
    index, b4 = divmod(index, 10)
    index, b3 = divmod(index, 126)
    b1, b2 = divmod(index, 10)
    return bytes([0x81 + b1, 0x30 + b2, 0x81 + b3, 0x30 + b4])


def two_byte_table():
    values, supplementary = [], []
    for lead in LEADS:
        for trail in TRAILS:
            point = code_point(bytes([lead, trail]))
            if point is None:
                values.append(0)
            elif point < 0x80:
                sys.exit(f"{lead:02X}{trail:02X} decodes to an ASCII character")
            elif point > 0xFFFF:
                supplementary.append(point)
                values.append(len(supplementary))
            else:
                values.append(point)
    if len(supplementary) >= 0x80:
        sys.exit("too many two-byte forms above the BMP")
    return values, supplementary


def four_byte_ranges():
    """Returns [(index, code point)]: index onwards maps to code point onwards
    until the next entry; code point 0 where no index is a character, as in
    the last entry, which runs up to the supplementary planes."""
    ranges, expected = [], None
    for index in range(SUPPLEMENTARY_START):
        point = code_point(four_byte_form(index))
        if point is not None and point > 0xFFFF:
            sys.exit(f"{four_byte_form(index).hex()} decodes above the BMP")
        if point != expected:
            ranges.append((index, point or 0))
        expected = point + 1 if point is not None else None
    if ranges[-1][1] != 0 or ranges[-1][0] > 0xFFFF:
        sys.exit("the BMP four-byte forms do not end in a gap below index 0x10000")
    return ranges


def inverse(two_byte, supplementary, ranges):
    table = {}
    for index, (start, point) in enumerate(ranges):
        if point:
            for offset in range(ranges[index + 1][0] - start):
                table[point + offset] = four_byte_form(start + offset)
    for row, lead in enumerate(LEADS):
        for column, trail in enumerate(TRAILS):
            value = two_byte[row * len(TRAILS) + column]
            if value:
                point = supplementary[value - 1] if value <= len(supplementary) else value
                table[point] = bytes([lead, trail])
    return table


def check_encoding(table):
    for point in range(0x110000):
        if 0xD800 <= point <= 0xDFFF:
            continue
        if point < 0x80:
            ours = bytes([point])
        elif point in table:
            ours = table[point]
        elif point > 0xFFFF:
            ours = four_byte_form(SUPPLEMENTARY_START + point - 0x10000)
        else:
            ours = None
        if encode(point.to_bytes(4, "big")) != ours:
            sys.exit(f"U+{point:04X}: the inverse of the tables differs from iconv")


def main():
    two_byte, supplementary = two_byte_table()
    ranges = four_byte_ranges()
    check_encoding(inverse(two_byte, supplementary, ranges))
    path = os.path.join(os.path.dirname(__file__), "..", "src", "textops", "gb18030_tables.inc")
    with open(path, "w") as out:
        out.write(f"""\
// Generated from glibc's iconv by scripts/generate-gb18030-tables.py; do not edit.
// clang-format off

// The code point of the two-byte form lead, trail at (lead - 0x81) * 192 +
// trail - 0x40, for lead 0x81..0xFE and trail 0x40..0xFF; 0 where the pair is
// no character, and 1..{len(supplementary)} for the code point
// kTwoByteSupplementary[value - 1] above the BMP.
constexpr uint16_t kTwoByteCodePoints[{len(two_byte)}] = {{
{hex_lines(two_byte, 12, 4)}
}};
constexpr uint32_t kTwoByteSupplementary[{len(supplementary)}] = {{
{hex_lines(supplementary, 6, 5)}
}};

// The four-byte forms b1 b2 b3 b4 below U+10000, by their index
// ((b1 - 0x81) * 10 + b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + b4 - 0x30: from
// `index` on, up to the next entry's, they are `code_point` onwards, or no
// characters where `code_point` is 0, as from the last entry on.
struct FourByteRange {{
  uint16_t index;
  uint16_t code_point;
}};
constexpr FourByteRange kFourByteRanges[{len(ranges)}] = {{
""")
        items = [f"{{0x{index:04X}, 0x{point:04X}}}," for index, point in ranges]
        out.write("\n".join("    " + " ".join(items[i:i + 5]) for i in range(0, len(items), 5)))
        out.write("\n};\n// clang-format on\n")


main()
