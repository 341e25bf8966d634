#pragma once
// MessageStream: the framing of a language server's messages on a byte stream (its stdin and stdout): a
// header block of "Name: value" lines ending in an empty line, "Content-Length" bytes of JSON after it.
//
//   MessageStream in(0, 1);
//   std::string body, problem;
//   while (true) {
//       const auto got = in.read(body, problem);
//       if (got == MessageStream::Read::End) break;
//       if (got == MessageStream::Read::Skipped) { log(problem); continue; }
//       in.write(handle(body));
//   }
//
// A client that breaks the framing never ends the server or makes it hold more than the limit: a header
// block without a length, with a length that is no number, or over kMaxMessageBytes is skipped (its body,
// when its length is known, read and dropped in pieces), and reading goes on with the next block.

#include <cstddef>
#include <string>

namespace casework {

/// The largest message body the server takes: a document of kMaxFileBytes (16 MiB) escaped in JSON, with
/// room to spare.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;
/// The longest header line: real headers are a few dozen bytes.
inline constexpr std::size_t kMaxHeaderBytes = 4096;

class MessageStream {
public:
    enum class Read { Message, Skipped, End };
    /// Reads from file descriptor `in`, writes to `out` (neither is closed).
    MessageStream(int in, int out) : in_(in), out_(out) {}

    /// The next message's body. Skipped, with `problem` saying why, for a block that breaks the framing;
    /// End when the input ends (a message cut short by the end included).
    Read read(std::string& body, std::string& problem);
    /// Writes `body` as one message; false when the output is closed.
    bool write(const std::string& body);

private:
    bool fill();                                // reads more input into the buffer; false at its end
    bool line(std::string& out, bool& tooLong); // one header line without its CRLF
    bool take(std::size_t bytes, std::string* out);

    int in_, out_;
    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t skip_ = 0; // bytes of an oversized body still to drop
};

} // namespace casework
