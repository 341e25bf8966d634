/*
 * Splits a byte stream into length-prefixed messages and writes replies in the same framing. read
 * takes the header lines through line and the body through take, and both call fill when the
 * buffer runs short. They share buffer_ and at_: the bytes before at_ are already used. A fault in
 * a header block gives Skipped with a reason, while the end of input or a failed read gives End.
 */
#include "tool/lsp/MessageStream.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <unistd.h>
#include <utility>

namespace casework {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

} // namespace

bool MessageStream::fill() {
    // Used bytes are dropped before more arrive, so the buffer does not grow with the length of
    // the session. An offset into buffer_ taken before this call is stale after it.
    if (at_ > 0) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
    char chunk[kChunk];
    while (true) {
        const ssize_t n = ::read(in_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool MessageStream::line(std::string& out, bool& tooLong) {
    tooLong = false;
    while (true) {
        const std::size_t nl = buffer_.find('\n', at_);
        if (nl != std::string::npos) {
            out = buffer_.substr(at_, std::min(nl - at_, kMaxHeaderBytes));
            tooLong = tooLong || nl - at_ > kMaxHeaderBytes;
            at_ = nl + 1;
            if (!out.empty() && out.back() == '\r') out.pop_back();
            return true;
        }
        if (buffer_.size() - at_ > kMaxHeaderBytes) { // drop the line's head, keep looking for its end
            tooLong = true;
            at_ = buffer_.size();
        }
        if (!fill()) return false;
    }
}

bool MessageStream::take(std::size_t bytes, std::string* out) {
    if (out) out->clear();
    while (bytes > 0) {
        // The buffer is refilled only once it is used up, by at most kChunk bytes, so a large body
        // passes through in pieces.
        if (at_ == buffer_.size() && !fill()) return false;
        const std::size_t n = std::min(bytes, buffer_.size() - at_);
        if (out) out->append(buffer_, at_, n);
        at_ += n;
        bytes -= n;
    }
    return true;
}

MessageStream::Read MessageStream::read(std::string& body, std::string& problem) {
    if (skip_ > 0 && !take(std::exchange(skip_, 0), nullptr)) return Read::End;
    std::string header;
    bool tooLong = false, sawHeader = false, haveLength = false, badLength = false;
    std::size_t length = 0;
    while (true) {
        if (!line(header, tooLong)) return Read::End;
        // The tail of an overlong line can be empty, and must not pass for the blank line that
        // ends the header block.
        if (header.empty() && !tooLong) {
            if (sawHeader) break;
            continue; // blank lines between messages
        }
        sawHeader = true;
        const std::size_t colon = header.find(':');
        if (tooLong || colon == std::string::npos) {
            problem = "a header line that is no \"Name: value\"";
            // Reading goes on to the blank line, since a valid length in the same block still lets
            // the body be passed over.
            badLength = true;
            continue;
        }
        if (lower(header.substr(0, colon)) != "content-length") continue;
        std::string value = header.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of(' ') + 1);
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The whole value must be the number: "12x" parses as 12 but stops before the end, so it
        // is refused.
        haveLength = ec == std::errc() && end == value.data() + value.size();
        if (ec == std::errc::result_out_of_range)
            problem = "a Content-Length over any size a message can have: " + value.substr(0, 40);
        else if (!haveLength)
            problem = "a Content-Length that is no number: \"" + value.substr(0, 40) + "\"";
    }
    if (!haveLength) {
        if (problem.empty()) problem = "a message without a Content-Length header";
        return Read::Skipped;
    }
    if (length > kMaxMessageBytes) {
        problem = "a message of " + std::to_string(length) + " bytes, over the limit of " +
                  std::to_string(kMaxMessageBytes >> 20) + " MiB; dropped";
        skip_ = length; // dropped by the next read, so that this one is reported first
        return Read::Skipped;
    }
    if (!take(length, &body)) return Read::End;
    // The body was read only to bring at_ to the next header block.
    if (badLength) return Read::Skipped;
    return Read::Message;
}

bool MessageStream::write(const std::string& body) {
    const std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::size_t done = 0;
    while (done < message.size()) {
        // A write may accept only part of the message, so the loop goes on from done.
        const ssize_t n = ::write(out_, message.data() + done, message.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace casework
