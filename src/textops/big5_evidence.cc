#include "textops/big5_evidence.h"

#include <array>
#include <bit>
#include <cstring>

#include "textops/codepage.h"

namespace textops {
namespace {

// What a pair lead, trail is, at (lead - 0x80) * 256 + trail for every lead
// from 0x80 on: 0 where it is no Big5 character, and for 0x80 and 0xFF,
// which are no leads and which no Big5 text holds.
enum PairKind : unsigned char {
  kBig5Character = 1,
  kBig5Common = 2,
  kGbCommon = 4,
};

using PairKinds = std::array<unsigned char, 128 * 256>;

bool IsIn(unsigned value, unsigned first, unsigned last) { return value - first <= last - first; }

const PairKinds& Kinds() {
  static const PairKinds kinds = [] {
    PairKinds table{};
    const Big5PairUtf8* const pairs = Big5PairsAsUtf8();
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        unsigned char kind =
            pairs[(lead - 0x81) * 192 + trail - 0x40].size != 0 ? kBig5Character : 0;
        if ((IsIn(lead, 0xA4, 0xC6) && !IsIn(lead, 0xA8, 0xA9) && IsIn(trail, 0x40, 0x7E)) ||
            (IsIn(lead, 0xAA, 0xAF) && IsIn(trail, 0xA1, 0xFE))) {
          kind |= kBig5Common;
        }
        if (IsIn(lead, 0xC6, 0xD7) && IsIn(trail, 0xA1, 0xFE)) kind |= kGbCommon;
        table[(lead - 0x80) * 256 + trail] = kind;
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

// A text whose GB pairs outnumber its Big5 pairs this much is no Big5 text:
// the Traditional pages of manpages-zh in code page 950 hold 423713 Big5
// pairs and 12 GB pairs in all. Once a text is seen to be GB18030, the rest
// of it need not be counted, and the first pass over a long GB18030 text
// ends about where it would without Big5.
bool IsGbBeyondDoubt(uint64_t big5_common, uint64_t gb_common) {
  return gb_common >= 1024 && 3 * big5_common < gb_common;
}

}  // namespace

void TwoByteCounter::Count(std::string_view piece) {
  if (!may_be_big5() || piece.empty()) return;
  const unsigned char* const kinds = Kinds().data();
  const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* const end = in + piece.size();
  // Counted in locals, which stay in registers.
  uint64_t pairs = 0, big5_common = 0, gb_common = 0;
  unsigned char kind = kBig5Character;
  bool settled = false;
  // Whether the text is GB18030 beyond doubt is looked at every 4096 pairs
  // of the text, wherever its pieces are cut.
  const auto count = [&](unsigned lead, unsigned trail) {
    kind = kinds[(lead - 0x80) * 256 + trail];
    ++pairs;
    big5_common += kind >> 1 & 1;
    gb_common += kind >> 2 & 1;
    settled = (counts_.pairs + pairs) % 4096 == 0 &&
              IsGbBeyondDoubt(counts_.big5_common + big5_common, counts_.gb_common + gb_common);
  };
  if (waiting_lead_ != 0) {
    count(waiting_lead_, *in++);
    waiting_lead_ = 0;
  }
  while (kind != 0 && !settled && in < end) {
    if (*in >= 0x80) {
      if (end - in < 2) {
        // Only a lead waits for its trail; 0x80 and 0xFF are no Big5 alone.
        if (*in == 0x80 || *in == 0xFF) {
          kind = 0;
        } else {
          waiting_lead_ = *in;
        }
        break;
      }
      count(in[0], in[1]);
      in += 2;
    } else if (end - in >= 8) {
      in += AsciiOf8(in);
    } else {
      ++in;
    }
  }
  counts_.pairs += pairs;
  counts_.big5_common += big5_common;
  counts_.gb_common += gb_common;
  counts_.big5 = kind != 0;
  settled_ = settled;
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
