// What tells a text in Big5 (code page 950, Traditional Chinese) from one in
// the program's code page (GB18030): which characters its two-byte pairs
// would be in each. Big5 pairs are nearly all valid GBK pairs too, so a
// wrong reading fails nowhere; but a real text is mostly made of the common
// characters of its script, and read in the other code page those turn into
// rare ones.
#ifndef TEXTOPS_BIG5_EVIDENCE_H_
#define TEXTOPS_BIG5_EVIDENCE_H_

#include <cstdint>
#include <string_view>

namespace textops {

// Counts over the two-byte characters of a text, in the double-byte walk: a
// byte from 0x81 to 0xFE takes the next byte with it.
struct TwoByteCounts {
  uint64_t pairs = 0;
  // Pairs that Big5 reads as common characters (level 1, A440..C67E) and GBK
  // has no common character for: a trail 40..7E, which GB2312 has not (but
  // for rows A8 and A9, where GBK has its box-drawing characters there), and
  // the rows AA..AF with a trail A1..FE, GBK's area for the user's own
  // characters.
  uint64_t big5_common = 0;
  // Pairs that GB2312 reads as common characters (level 1, C6A1..D7FE) and
  // Big5 as rare ones (level 2, or none of its own in code page 950).
  uint64_t gb_common = 0;
  // Every byte so far reads as Big5: no invalid pair, no 0x80 (code page
  // 936's euro sign, a control character in Big5) and no 0xFF.
  bool big5 = true;
};

// Gathers TwoByteCounts over a text that comes in pieces, cut anywhere. The
// counts stop once the text cannot be Big5 any more: at a byte that is no
// Big5, or once its GB pairs outnumber its Big5 pairs beyond doubt.
class TwoByteCounter {
 public:
  // Counts the two-byte characters of `piece`, the text's next bytes. A lead
  // byte at its end waits for the next piece; at the end of the text, it is a
  // character cut short, which keeps a text Big5 (it is replaced as the
  // decoder replaces it).
  void Count(std::string_view piece);

  const TwoByteCounts& counts() const { return counts_; }

  // False once the counts have stopped.
  bool may_be_big5() const { return counts_.big5 && !settled_; }

 private:
  TwoByteCounts counts_;
  bool settled_ = false;  // the text is seen to be GB18030
  unsigned waiting_lead_ = 0;
};

// True when a text with these counts is read as Big5 rather than GB18030.
bool ReadsAsBig5(const TwoByteCounts& counts);

}  // namespace textops

#endif  // TEXTOPS_BIG5_EVIDENCE_H_
