#include "textops/big5_evidence.h"

#include <array>
#include <bit>
#include <cstring>

#include "textops/codepage.h"

namespace textops {
namespace {

// What a pair lead, trail is, at (lead - 0x81) * 192 + trail - 0x40 as in
// the Big5 table.
enum PairKind : unsigned char {
  kBig5Character = 1,
  kBig5Common = 2,
  kGbCommon = 4,
};

using PairKinds = std::array<unsigned char, 126 * 192>;

bool IsIn(unsigned value, unsigned first, unsigned last) { return value - first <= last - first; }

const PairKinds& Kinds() {
  static const PairKinds kinds = [] {
    PairKinds table{};
    const Big5PairUtf8* const pairs = Big5PairsAsUtf8();
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        const size_t at = (lead - 0x81) * 192 + trail - 0x40;
        unsigned char kind = pairs[at].size != 0 ? kBig5Character : 0;
        if ((IsIn(lead, 0xA4, 0xC6) && !IsIn(lead, 0xA8, 0xA9) && IsIn(trail, 0x40, 0x7E)) ||
            (IsIn(lead, 0xAA, 0xAF) && IsIn(trail, 0xA1, 0xFE))) {
          kind |= kBig5Common;
        }
        if (IsIn(lead, 0xC6, 0xD7) && IsIn(trail, 0xA1, 0xFE)) kind |= kGbCommon;
        table[at] = kind;
      }
    }
    return table;
  }();
  return kinds;
}

// The number of bytes below 0x80 at the front of the 8 bytes at `in`.
size_t AsciiOf8(const unsigned char* in) {
  uint64_t word;
  std::memcpy(&word, in, 8);
  const uint64_t high_bits = word & 0x8080808080808080;
  if (high_bits == 0) return 8;
  return (std::endian::native == std::endian::little ? std::countr_zero(high_bits)
                                                     : std::countl_zero(high_bits)) /
         8;
}

}  // namespace

void TwoByteCounter::CountPair(unsigned lead, unsigned trail) {
  if (trail < 0x40) {
    counts_.big5 = false;
    return;
  }
  const unsigned char kind = Kinds()[(lead - 0x81) * 192 + trail - 0x40];
  ++counts_.pairs;
  counts_.big5 = (kind & kBig5Character) != 0;
  counts_.big5_common += (kind & kBig5Common) != 0;
  counts_.gb_common += (kind & kGbCommon) != 0;
}

void TwoByteCounter::Count(std::string_view piece) {
  const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* const end = in + piece.size();
  if (waiting_lead_ != 0 && in < end) {
    CountPair(waiting_lead_, *in++);
    waiting_lead_ = 0;
  }
  while (counts_.big5 && in < end) {
    if (end - in >= 8) {
      const size_t ascii = AsciiOf8(in);
      in += ascii;
      if (ascii == 8 || in == end) continue;
    } else if (*in < 0x80) {
      ++in;
      continue;
    }
    const unsigned lead = *in;
    if (lead == 0x80 || lead == 0xFF) {
      counts_.big5 = false;
    } else if (end - in < 2) {
      waiting_lead_ = lead;
      ++in;
    } else {
      CountPair(lead, in[1]);
      in += 2;
    }
  }
}

// Measured on real texts: Debian's manpages-zh (the Traditional pages in
// code page 950, the Simplified and the Traditional ones in GBK, whole and
// cut into paragraphs at empty lines and requests), the 4764 sayings of
// fortunes-zh in GBK, and CPython's Big5, GB2312, GBK and GB18030 test
// texts. This rule reads every Traditional page in code page 950 (732 of 732),
// 20042 of its 21676 paragraphs of 10 pairs or more (all of those of 40 or
// more) and CPython's big5.txt as Big5; and every GBK text as GB18030: 792
// Simplified and 756 Traditional pages, their 193056 paragraphs, every
// saying, CPython's GB texts. Without the margin (Big5 when its count passes
// GB's), 17 short Traditional paragraphs in GBK flip, as
// "組合定義 (COMPOSE DEFINITIONS)": GBK keeps many Traditional characters at
// a trail 40..7E. With the evidence of 8 pairs and 4 Big5 ones, that one
// flips still. Counting all of Big5's level 1 against all of GB2312's,
// without a margin, 34 sayings flip: GBK's box-drawing characters (│ is
// A9A6) are level 1 in Big5. A short text, such as CPython's big5hkscs.txt
// (10 Hong Kong characters), stays GB18030, the program's code page.
bool ReadsAsBig5(const TwoByteCounts& counts) {
  return counts.big5 && counts.pairs >= 10 && counts.big5_common >= 5 &&
         counts.big5_common >= 3 * counts.gb_common;
}

}  // namespace textops
