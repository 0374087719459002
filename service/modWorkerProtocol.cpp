/*
 * Turns messages into length-prefixed frames and back, and writes them to a socket. Encode and
 * EncodeCall build a body behind four spare bytes, which Framed then fills with the length. On the
 * receiving side FrameReader::Next cuts one whole frame at a time from its buffer and lets Read
 * take the values out through Fields. Writer and reader must name the fields in the same order,
 * because a frame carries no field names. A frame that cannot be read ends the stream for good.
 */
#include "service/modWorkerProtocol.h"

#include <cerrno>
#include <span>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace cronsage::worker {

namespace {

// These values travel as the fifth byte of a frame, so both ends must agree on them.
enum class Kind : std::uint8_t { Load = 1, Run = 2, Log = 3, Done = 4, Call = 5 };

// Shifting gives the same bytes on any machine, lowest first. The unsigned copy lets negative
// numbers through as two's complement: -1 becomes eight bytes of 0xFF.
void PutNumber(std::string& out, std::int64_t value) {
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        out.push_back(static_cast<char>(bits & 0xFF));
}

// 300 is written as 2C 01 00 00.
void PutLength(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i, value >>= 8)
        out.push_back(static_cast<char>(value & 0xFF));
}

void PutText(std::string& out, std::string_view text) {
    PutLength(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

void PutCall(std::string& body, std::string_view procedure,
             std::span<const ScriptArgument> arguments) {
    // Nine is the kind byte, the length of the procedure name and the argument count; five is an
    // argument's kind byte and text length. For "Go" with the one argument "abc" that makes 4 + 9
    // + 2 + 5 + 3 = 23 bytes, reserved in one step.
    std::size_t size = body.size() + 9 + procedure.size();
    for (const ScriptArgument& a : arguments)
        size += 5 + a.text.size();
    body.reserve(size);
    body.push_back(static_cast<char>(Kind::Call));
    PutText(body, procedure);
    PutLength(body, static_cast<std::uint32_t>(arguments.size()));
    for (const ScriptArgument& a : arguments) {
        body.push_back(static_cast<char>(a.kind));
        PutText(body, a.text);
    }
}

// The frame's length in front of its body (written with four bytes of room).
std::string Framed(std::string body) {
    // The length does not count itself: a Run of "Go" has a body of 4 + 1 + 4 + 2 = 11 bytes and a
    // length of 7. The body must begin with the four spare bytes, which are overwritten here.
    std::string length;
    PutLength(length, static_cast<std::uint32_t>(body.size() - 4));
    body.replace(0, 4, length);
    return body;
}

} // namespace

// The fields of one frame, read in order; any read past the end fails the frame.
class Fields {
public:
    // Holds a view, not a copy, so the bytes must stay in place while fields are read. A failed
    // read gives zero or an empty text and ok() stays false from then on, which lets a caller read
    // all fields and test once.
    explicit Fields(std::string_view data) : data_(data) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return data_.empty(); }

    std::uint32_t length() {
        if (data_.size() < 4) return fail(), 0;
        std::uint32_t value = 0;
        // Starts at the last byte, the highest one, to undo the order PutNumber and PutLength
        // write.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(data_[static_cast<std::size_t>(i)]);
        data_.remove_prefix(4);
        return value;
    }
    std::int64_t number() {
        if (data_.size() < 8) return fail(), 0;
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(data_[static_cast<std::size_t>(i)]);
        data_.remove_prefix(8);
        return static_cast<std::int64_t>(value);
    }
    // Takes eight bytes from the frame like any number, then narrows the value to 32 bits.
    std::int32_t number32() { return static_cast<std::int32_t>(number()); }
    std::uint8_t byte() {
        if (data_.empty()) return fail(), 0;
        const auto value = static_cast<std::uint8_t>(data_.front());
        data_.remove_prefix(1);
        return value;
    }
    std::string text() {
        const std::uint32_t size = length();
        // A failed length() also returns 0, which would otherwise pass for an empty text. The size
        // test must precede remove_prefix, which may not go past the end.
        if (!ok_ || data_.size() < size) return fail(), std::string();
        std::string value(data_.substr(0, size));
        data_.remove_prefix(size);
        return value;
    }

private:
    void fail() { ok_ = false; }
    std::string_view data_;
    bool ok_ = true;
};

std::string Encode(const Message& message) {
    // The length goes in front once the body is written: one string, so a
    // long argument is copied once on its way out.
    std::string body(4, '\0');
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Load>) {
                body.push_back(static_cast<char>(Kind::Load));
                PutText(body, m.language);
                PutText(body, m.code);
                PutNumber(body, m.limit.count());
            } else if constexpr (std::is_same_v<T, Run>) {
                body.push_back(static_cast<char>(Kind::Run));
                PutText(body, m.statement);
            } else if constexpr (std::is_same_v<T, Call>) {
                PutCall(body, m.procedure, m.arguments);
            } else if constexpr (std::is_same_v<T, Log>) {
                body.push_back(static_cast<char>(Kind::Log));
                PutText(body, m.line);
            } else {
                // The order from here on is the one that the Done case in Read expects.
                body.push_back(static_cast<char>(Kind::Done));
                const ScriptErrorInfo& e = m.error;
                PutNumber(body, e.number);
                PutText(body, e.source);
                PutText(body, e.description);
                PutNumber(body, e.line);
                PutNumber(body, e.column);
                PutText(body, e.text);
                PutText(body, e.helpFile);
                PutNumber(body, e.helpContext);
            }
        },
        message);
    return Framed(std::move(body));
}

// Gives the same bytes as Encode does for a Call, since both go through PutCall.
std::string EncodeCall(std::string_view procedure, std::span<const ScriptArgument> arguments) {
    std::string body(4, '\0');
    PutCall(body, procedure, arguments);
    return Framed(std::move(body));
}

// Gives at most one message, so a caller repeats it after Feed until nothing comes back, then asks
// Broken() whether that means waiting or the end.
std::optional<Message> FrameReader::Next() {
    if (broken_) return std::nullopt;
    const std::string_view pending = std::string_view(buffer_).substr(used_);
    if (pending.size() < 4) return std::nullopt;
    Fields head(pending);
    const std::uint32_t size = head.length();
    // A frame has at least its kind byte; a size of 0 would also make size - 1 below wrap around.
    if (size == 0 || size > kMaxFrame) {
        broken_ = true;
        return std::nullopt;
    }
    if (pending.size() - 4 < size) {
        // Room for the whole frame at once, not a doubling per chunk.
        buffer_.reserve(used_ + 4 + size);
        return std::nullopt;
    }
    // Skips four length bytes and the kind: with a size of 7, the fields are the six bytes from
    // offset 5.
    Fields fields(pending.substr(5, size - 1));
    const auto kind = static_cast<std::uint8_t>(pending[4]);
    used_ += 4 + size;
    std::optional<Message> message = Read(kind, fields, size);
    // Only now that the fields are read, which point into the buffer: keeps
    // it from growing with every frame, and gives back the room of a long one.
    if (used_ == buffer_.size()) {
        // clear() keeps the capacity, so a buffer above 1 MiB is swapped for an empty string to
        // free it.
        if (buffer_.capacity() > (1u << 20)) std::string().swap(buffer_);
        buffer_.clear();
        used_ = 0;
    } else if (used_ > (1u << 20)) {
        // Part of a later frame is still waiting. Moving it to the front only after 1 MiB of used
        // bytes spares a move for every small frame.
        buffer_.erase(0, used_);
        used_ = 0;
    }
    // Bytes left over after the last field break the stream just as missing ones do.
    if (!message || !fields.ok() || !fields.atEnd()) {
        broken_ = true;
        return std::nullopt;
    }
    return message;
}

// Returns none for an unknown kind, too high an argument count or an unknown argument kind. Fields
// that run short are not reported here; Next finds them through ok().
std::optional<Message> FrameReader::Read(std::uint8_t kindByte, Fields& fields,
                                         std::uint32_t size) {
    const auto kind = static_cast<Kind>(kindByte);
    std::optional<Message> message;
    switch (kind) {
    case Kind::Load: {
        Load m;
        m.language = fields.text();
        m.code = fields.text();
        m.limit = std::chrono::milliseconds(fields.number());
        message = std::move(m);
        break;
    }
    case Kind::Run:
        message = Run{fields.text()};
        break;
    case Kind::Call: {
        Call m;
        m.procedure = fields.text();
        const std::uint32_t count = fields.length();
        // Each argument takes at least five bytes: a count past what the
        // frame holds is a broken peer, not a reason to reserve.
        if (count > size / 5) break;
        m.arguments.reserve(count);
        // Stops at the first failed read instead of adding empty arguments up to the count.
        for (std::uint32_t i = 0; i < count && fields.ok(); ++i) {
            const std::uint8_t type = fields.byte();
            if (type != static_cast<std::uint8_t>(ScriptArgument::Kind::Text) &&
                type != static_cast<std::uint8_t>(ScriptArgument::Kind::Literal))
                return std::nullopt;
            m.arguments.push_back({static_cast<ScriptArgument::Kind>(type), fields.text()});
        }
        message = std::move(m);
        break;
    }
    case Kind::Log:
        message = Log{fields.text()};
        break;
    case Kind::Done: {
        Done m;
        m.error.number = fields.number32();
        m.error.source = fields.text();
        m.error.description = fields.text();
        m.error.line = fields.number32();
        m.error.column = fields.number32();
        m.error.text = fields.text();
        m.error.helpFile = fields.text();
        m.error.helpContext = fields.number32();
        message = std::move(m);
        break;
    }
    }
    return message;
}

// A false return can leave part of the frame sent, so no further message can follow on that
// stream.
bool Send(int fd, const Message& message) {
    const std::string frame = Encode(message);
    std::size_t done = 0;
    while (done < frame.size()) {
        // MSG_NOSIGNAL: a worker that is gone is a false return, not SIGPIPE.
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        // The signal came before any byte was taken, so the same piece is sent again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace cronsage::worker
