// The frames between the service and its engine worker: every kind comes
// back as it was sent, in pieces as a socket may hand them over, and a
// broken frame ends the stream instead of being guessed at.
#include "service/modWorkerProtocol.h"
#include "tests/support/RowName.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace cronsage {
namespace {

// Messages are encoded, joined into one byte stream and given to a FrameReader, and Next is called
// until it has nothing more to return. Broken then tells a reader that only waits for more bytes
// from one that has given up. The tests feed the stream byte by byte and in one piece, and put
// malformed frames ahead of a good one to show that the good one is not delivered. Texts may hold
// NUL bytes, so they are built with explicit lengths.
const std::vector<ScriptArgument> kArguments = {
    {ScriptArgument::Kind::Literal, "-2.5"},
    {ScriptArgument::Kind::Text, std::string("\0\0x\xC3\xA9", 5)},
    {ScriptArgument::Kind::Text, ""},
};

// The form of std::equal with both ends compares the lengths too: a missing or extra argument
// gives false, and the shorter list is not read past its end.
bool SameArguments(const std::vector<ScriptArgument>& a, const std::vector<ScriptArgument>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.kind == y.kind && x.text == y.text;
    });
}

TEST(WorkerProtocol, EveryKindComesBackByteByByte) {
    ScriptErrorInfo error;
    error.number = -2146828235;
    error.source = "JScript runtime error";
    // The length 6 keeps the NUL and what follows it: a, NUL, b and the three bytes of a line
    // separator.
    error.description = std::string("a\0b\xE2\x80\xA8", 6);
    error.line = 3;
    error.column = 14;
    error.text = "x";
    error.helpFile = "help";
    error.helpContext = 7;
    const std::string stream =
        worker::Encode(
            worker::Load{"JScript", std::string(100000, 'c'), std::chrono::milliseconds(1500)}) +
        worker::Encode(worker::Run{"Proc 1, \"two\""}) + worker::Encode(worker::Log{""}) +
        worker::EncodeCall("Take", kArguments) + worker::Encode(worker::Done{error});

    worker::FrameReader reader;
    std::vector<worker::Message> got;
    for (char c : stream) {
        reader.Feed(&c, 1);
        // Next is asked after every byte, as any byte may be the one that completes a frame; until
        // then it returns nothing and the reader must not count as broken.
        while (auto message = reader.Next())
            got.push_back(std::move(*message));
    }
    ASSERT_FALSE(reader.Broken());
    ASSERT_EQ(got.size(), 5u);
    // std::get throws when the message is of another kind, so these lines check the order of the
    // frames as well as their content.
    const auto& load = std::get<worker::Load>(got[0]);
    EXPECT_EQ(load.language, "JScript");
    EXPECT_EQ(load.code, std::string(100000, 'c'));
    EXPECT_EQ(load.limit, std::chrono::milliseconds(1500));
    EXPECT_EQ(std::get<worker::Run>(got[1]).statement, "Proc 1, \"two\"");
    EXPECT_EQ(std::get<worker::Log>(got[2]).line, "");
    const auto& call = std::get<worker::Call>(got[3]);
    EXPECT_EQ(call.procedure, "Take");
    EXPECT_TRUE(SameArguments(call.arguments, kArguments));
    const auto& done = std::get<worker::Done>(got[4]).error;
    EXPECT_EQ(done.number, error.number);
    EXPECT_EQ(done.source, error.source);
    EXPECT_EQ(done.description, error.description);
    EXPECT_EQ(done.line, 3);
    EXPECT_EQ(done.column, 14);
    EXPECT_EQ(done.text, "x");
    EXPECT_EQ(done.helpFile, "help");
    EXPECT_EQ(done.helpContext, 7);
}

// A long frame followed by more in one piece: each comes back whole, the
// second too, though the first frees the room it took.
TEST(WorkerProtocol, ALongFrameAndTheNextInOnePiece) {
    // 3u << 20 is 3145728 bytes, all NUL. The reader holds the two following frames behind this
    // one when it is taken out, so they show whether the remaining bytes survive.
    const std::vector<ScriptArgument> longText = {
        {ScriptArgument::Kind::Text, std::string(3u << 20, '\0')}};
    const std::string stream = worker::EncodeCall("Take", longText) +
                               worker::EncodeCall("Take", kArguments) +
                               worker::Encode(worker::Log{"after"});
    worker::FrameReader reader;
    reader.Feed(stream.data(), stream.size());
    std::vector<worker::Message> got;
    while (auto message = reader.Next())
        got.push_back(std::move(*message));
    ASSERT_FALSE(reader.Broken());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(SameArguments(std::get<worker::Call>(got[0]).arguments, longText));
    EXPECT_TRUE(SameArguments(std::get<worker::Call>(got[1]).arguments, kArguments));
    EXPECT_EQ(std::get<worker::Log>(got[2]).line, "after");
}

struct BrokenCase {
    const char* what;
    std::string frame;
};

// Writes the number as four bytes, lowest first: 1000000 is 0x000F4240 and becomes 40 42 0F 00.
// The string is built from a list of characters, so zero bytes are kept.
std::string Length(std::uint32_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
            static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
}

class BrokenFrameTest : public ::testing::TestWithParam<BrokenCase> {};

// The leading length counts the kind byte and all that follows. A length of 0 thus leaves no room
// for a kind. In BytesLeftOver, 6 is the kind, a four-byte text length of 0 and a z that belongs
// to no field. In CallOfAnUnknownArgumentKind, 15 is 1 + 4 + 1 + 4 + 1 + 4, so the sizes agree and
// only the argument kind 7 is wrong.
INSTANTIATE_TEST_SUITE_P(
    Frames, BrokenFrameTest,
    ::testing::Values(
        BrokenCase{"EmptyFrame", Length(0)},
        BrokenCase{"LongerThanAnyFrame", Length(worker::kMaxFrame + 1) + "x"},
        BrokenCase{"UnknownKind", Length(1) + "\x09"},
        BrokenCase{"TextPastTheFrame", Length(5) + "\x02" + Length(9)},
        BrokenCase{"BytesLeftOver", Length(6) + "\x03" + Length(0) + "z"},
        BrokenCase{"CallOfAnUnknownArgumentKind",
                   Length(15) + "\x05" + Length(1) + "P" + Length(1) + "\x07" + Length(0)},
        BrokenCase{"CallOfMoreArgumentsThanBytes",
                   Length(15) + "\x05" + Length(1) + "P" + Length(1000000) + "\x00" + Length(0)}),
    RowNameOfWhat());

// A complete Log frame follows the bad one, so a reader that skipped ahead would return it. The
// second call to Next shows that the broken state lasts.
TEST_P(BrokenFrameTest, EndsTheStream) {
    worker::FrameReader reader;
    const std::string bytes = GetParam().frame + worker::Encode(worker::Log{"after"});
    reader.Feed(bytes.data(), bytes.size());
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_TRUE(reader.Broken());
    EXPECT_FALSE(reader.Next().has_value());
}

} // namespace
} // namespace cronsage
