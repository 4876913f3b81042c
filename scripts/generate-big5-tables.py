#!/usr/bin/env python3
"""Writes src/textops/big5_tables.inc, the Big5 table of codepage.cc, from
glibc's iconv. Run it once; its output is committed.

Big5 as code page 950 reads it, and where 950 has no character for a pair,
the Hong Kong character of Big5-HKSCS. A few HKSCS pairs stand for a letter
and a combining mark: two code points.
"""
import os
import sys

from glibc_iconv import Converter, hex_lines


class Decoder:
    """The code points of all of some bytes, or None where iconv finds an
    invalid or incomplete sequence in them."""

    def __init__(self, source):
        self.converter = Converter("UTF-32BE", source)

    def __call__(self, data):
        utf32 = self.converter(data)
        if utf32 is None:
            return None
        return [int.from_bytes(utf32[i:i + 4], "big") for i in range(0, len(utf32), 4)]


code_page_950 = Decoder("CP950")
hong_kong = Decoder("BIG5-HKSCS")

LEADS = range(0x81, 0xFF)
TRAILS = range(0x40, 0x100)  # the table's columns, as in the GB18030 table


def decode(data):
    return code_page_950(data) or hong_kong(data)


def check_single_bytes():
    """codepage.cc reads 0x80 as U+0080, 0x81..0xFE as leads and 0xFF as
    invalid, as iconv does."""
    for byte in range(0x80, 0x100):
        expected = [0x80] if byte == 0x80 else None
        if decode(bytes([byte])) != expected:
            sys.exit(f"{byte:02X} alone does not decode as codepage.cc reads it")


def pair_table():
    values, doubles = [], []
    for lead in LEADS:
        for trail in TRAILS:
            points = decode(bytes([lead, trail]))
            if points is None:
                values.append(0)
            elif points[0] < 0x80 or any(point > 0x10FFFF for point in points):
                sys.exit(f"{lead:02X}{trail:02X} decodes outside U+0080..U+10FFFF")
            elif len(points) == 2 and max(points) < 0x800:
                doubles.append(points)
                values.append(len(doubles))
            elif len(points) == 1:
                values.append(points[0])
            else:
                sys.exit(f"{lead:02X}{trail:02X} decodes to more than codepage.cc takes: two characters below U+0800 at most")
    if len(doubles) >= 0x80:
        sys.exit("too many pairs of two characters")
    return values, doubles


def main():
    check_single_bytes()
    values, doubles = pair_table()
    path = os.path.join(os.path.dirname(__file__), "..", "src", "textops", "big5_tables.inc")
    pairs = " ".join(f"{{0x{a:04X}, 0x{b:04X}}}," for a, b in doubles)
    with open(path, "w") as out:
        out.write(f"""\
// Generated from glibc's iconv by scripts/generate-big5-tables.py; do not edit.
// clang-format off

// The code point of the Big5 pair lead, trail at (lead - 0x81) * 192 +
// trail - 0x40, for lead 0x81..0xFE and trail 0x40..0xFF: code page 950's
// character, else Big5-HKSCS's; 0 where neither has one, and
// 1..{len(doubles)} for the two code points kBig5Doubles[value - 1].
constexpr uint32_t kBig5CodePoints[{len(values)}] = {{
{hex_lines(values, 10, 5)}
}};
constexpr char32_t kBig5Doubles[{len(doubles)}][2] = {{
    {pairs}
}};
// clang-format on
""")


main()
