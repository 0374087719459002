#pragma once

// What the service and its engine worker say to each other over their socket
// pair: length-prefixed frames, each a kind and its fields. A frame is a
// 32-bit length (little-endian, of what follows), the kind as one byte, then
// the fields: a text as a 32-bit length and its bytes, a number as 8 bytes.
// The service sends Load, Run and Call; the worker answers each with Done and
// may send Log lines before it.

#include "script/core/ScriptEngine.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace cronsage {

namespace worker {

// Resets the engine, sets the language and adds the code under the limit.
struct Load {
    std::string language;
    std::string code;
    std::chrono::milliseconds limit{0};
};
// Executes one statement under the limit of the last Load.
struct Run {
    std::string statement;
};
// Calls a procedure of the loaded script under the limit of the last Load,
// its text arguments as values (ScriptEngine::callProcedure). Each argument
// is its kind as a number and its text.
struct Call {
    std::string procedure;
    std::vector<ScriptArgument> arguments;
};
// A line for the service's log, from a component of the running call.
struct Log {
    std::string line;
};
// The end of a Load or Run: number 0 in `error` when it worked.
struct Done {
    ScriptErrorInfo error;
};

using Message = std::variant<Load, Run, Call, Log, Done>;

// The longest frame either side accepts: a script and its statement are far
// smaller; anything longer is a broken peer.
inline constexpr std::uint32_t kMaxFrame = 256u * 1024u * 1024u;

std::string Encode(const Message& message);
// The frame of a Call, without copying the arguments into a message first.
std::string EncodeCall(std::string_view procedure, std::span<const ScriptArgument> arguments);

class Fields;

// Reads frames from a byte stream as they arrive.
class FrameReader {
public:
    // Adds what the socket gave.
    void Feed(const char* data, std::size_t size) { buffer_.append(data, size); }
    // The next whole message; none when more bytes are needed. A frame that
    // cannot be read sets Broken() and ends the stream.
    std::optional<Message> Next();
    bool Broken() const { return broken_; }

private:
    // The message of one frame's fields; none when they do not make one.
    static std::optional<Message> Read(std::uint8_t kind, Fields& fields, std::uint32_t size);

    std::string buffer_;
    std::size_t used_ = 0;
    bool broken_ = false;
};

// Writes the whole message to the descriptor (retrying short writes and
// signals); false when the peer is gone.
bool Send(int fd, const Message& message);

} // namespace worker

} // namespace cronsage
