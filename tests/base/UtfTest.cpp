/*
 * Pins down the conversions between UTF-8 and UTF-16 and the encoding of single code points. Three
 * tables each feed one test body, which converts a row's input and compares the complete result,
 * so a missing or surplus unit fails too. Broken input is expected to come out as replacement
 * characters with the valid text around it kept. The last test chains the three functions over a
 * wide sample of code points.
 */
#include "base/Utf.h"

#include "tests/base/BaseTestUtil.h"

#include <gtest/gtest.h>

namespace cronsage {
namespace {

// The decode table expects one of these for each rejected byte, not one for a whole broken
// sequence.
constexpr char16_t R = u'\xFFFD'; // the replacement character

struct DecodeCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class Utf8DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, Decodes) {
    EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// U+1F600 shows the pair arithmetic: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
// 0xD83D and whose lower ten bits 0x200 give 0xDE00. Some literals are split because a hex escape
// takes in all hex digits that follow, so an "a" or "b" right after it would become part of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8DecodeTest,
    ::testing::Values(DecodeCase{"Empty", "", u""}, DecodeCase{"Ascii", "Az09~", u"Az09~"},
                      DecodeCase{"TwoBytes", "\xC3\xBC", u"\u00FC"},
                      DecodeCase{"ThreeBytes", "\xE2\x82\xAC", u"\u20AC"},
                      DecodeCase{"FourBytesBecomeAPair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
                      DecodeCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                      DecodeCase{"LowestTwoByteForm", "\xC2\x80", u"\u0080"},
                      DecodeCase{"OverlongSlash", "\xC0\xAF", {R, R}},
                      DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", {R, R, R}},
                      DecodeCase{"OverlongFourBytes", "\xF0\x82\x82\xAC", {R, R, R, R}},
                      DecodeCase{"EncodedHighSurrogate", "\xED\xA0\x80", {R, R, R}},
                      DecodeCase{"EncodedLowSurrogate",
                                 "a\xED\xBF\xBF"
                                 "b",
                                 {u'a', R, R, R, u'b'}},
                      DecodeCase{"PastU10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
                      DecodeCase{"FiveByteLead", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
                      DecodeCase{"InvalidByte",
                                 "\xFF"
                                 "a",
                                 {R, u'a'}},
                      DecodeCase{"StrayContinuation",
                                 "\x80"
                                 "a",
                                 {R, u'a'}},
                      DecodeCase{"TruncatedAtEnd", "a\xE2\x82", {u'a', R, R}},
                      DecodeCase{"TruncatedFourBytes", "\xF0\x9F\x98", {R, R, R}},
                      DecodeCase{"InterruptedByAscii",
                                 "\xE2\x82"
                                 "a\xC3\xBC",
                                 {R, R, u'a', u'\u00FC'}}),
    RowName());

struct EncodeCase {
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

class Utf16EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Utf16EncodeTest, Encodes) {
    EXPECT_EQ(utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

const std::string kReplacement = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Table, Utf16EncodeTest,
    ::testing::Values(EncodeCase{"Ascii", u"Az~", "Az~"},
                      EncodeCase{"Latin", u"\u00FC", "\xC3\xBC"},
                      EncodeCase{"Bmp", u"\u20AC\uFFFF", "\xE2\x82\xAC\xEF\xBF\xBF"},
                      EncodeCase{"Pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
                      EncodeCase{"LoneHigh", std::u16string{0xD800, u'a'}, kReplacement + "a"},
                      EncodeCase{"LoneLow", std::u16string{u'a', 0xDC00}, "a" + kReplacement},
                      EncodeCase{"ReversedPair", std::u16string{0xDC00, 0xD800},
                                 kReplacement + kReplacement},
                      EncodeCase{"HighAtEnd", std::u16string{u'x', 0xDBFF}, "x" + kReplacement}),
    RowName());

struct CodePointCase {
    const char* name;
    char32_t codePoint;
    std::string utf8;
};

class AppendUtf8Test : public ::testing::TestWithParam<CodePointCase> {};

TEST_P(AppendUtf8Test, WritesTheShortestForm) {
    // Text already in the string shows that the function appends and leaves earlier bytes alone.
    std::string out = "<";
    appendUtf8(out, GetParam().codePoint);
    EXPECT_EQ(out, "<" + GetParam().utf8);
}

// Rows sit on both sides of each change of length: 0x7FF still fits the 11 bits of two bytes,
// 0x800 needs three. The surrogate row fixes that appendUtf8 encodes what it is given, although
// the decoder rejects those same bytes.
INSTANTIATE_TEST_SUITE_P(Table, AppendUtf8Test,
                         ::testing::Values(CodePointCase{"Nul", 0, std::string(1, '\0')},
                                           CodePointCase{"LastOneByte", 0x7F, "\x7F"},
                                           CodePointCase{"FirstTwoBytes", 0x80, "\xC2\x80"},
                                           CodePointCase{"LastTwoBytes", 0x7FF, "\xDF\xBF"},
                                           CodePointCase{"FirstThreeBytes", 0x800, "\xE0\xA0\x80"},
                                           CodePointCase{"SurrogateAsItIs", 0xD800, "\xED\xA0\x80"},
                                           CodePointCase{"LastThreeBytes", 0xFFFF, "\xEF\xBF\xBF"},
                                           CodePointCase{"FirstFourBytes", 0x10000,
                                                         "\xF0\x90\x80\x80"},
                                           CodePointCase{"Highest", 0x10FFFF, "\xF4\x8F\xBF\xBF"}),
                         RowName());

TEST(Utf, ValidTextSurvivesTheRoundTrip) {
    std::string all;
    // Takes each code point below 0x800, then steps by 97 to keep the text short. Surrogates are
    // left out because the decoder would replace them and the texts would differ.
    for (char32_t cp = 1; cp <= 0x10FFFF; cp += cp < 0x800 ? 1 : 97)
        if (cp < 0xD800 || cp > 0xDFFF) appendUtf8(all, cp);
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(all)), all);
}

} // namespace
} // namespace cronsage
