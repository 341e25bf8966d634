/*
 * Answers HTTP/1.0 and HTTP/1.1 requests in a single-threaded poll() loop, with a handler called
 * in line. run() watches the listener, a wake pipe and the open connections; readFrom() gathers
 * bytes, has parseRequest() read them from the start of the buffer, and queues serialized answers
 * that writeTo() sends as the socket takes them. A connection that is finished or broken gets fd
 * -1 and is swept at the end of the round. bind() and setHandler() come before run(), which uses
 * the listener and the handler without checking them; stop() ends the loop through the pipe.
 */
#include "tool/view/HttpServer.h"

#include "casework/engine/core/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <exception>
#include <optional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace casework {
namespace {

using Clock = std::chrono::steady_clock;

// A status not listed here still gets a valid status line, with the plain word "Status" as its
// reason.
std::string_view reasonOf(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 421:
        return "Misdirected Request";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Status";
    }
}

// Changes ASCII letters alone, whatever the locale, so header names compare the same everywhere.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

// The result is a view into `s`, so it is good only as long as the text behind `s` is.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The characters HTTP allows in a method or a header name. Space, tab and colon are not among
// them, and parseHead() relies on that to refuse folded header lines.
bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// -1 marks a character that is no hexadecimal digit; callers test for it before doing arithmetic.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decodes `s` (and '+' as a space in a query); null for a broken escape or a NUL byte.
std::optional<std::string> decoded(std::string_view s, bool query) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+' && query) {
            c = ' ';
        } else if (c == '%') {
            // Both digits must lie inside `s`: "%41" has size 3 and passes with i = 0, giving 4 *
            // 16 + 1 = 65, 'A'; "%4" has size 2 and is refused.
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Tested after decoding, so a raw NUL and "%00" are both refused.
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

// What parsing the bytes received so far on a connection gave.
struct Parsed {
    // NeedMore is the default, so `return {}` in the parsers means: wait for more bytes and parse
    // again.
    enum Kind { NeedMore, Ready, Refused } kind = NeedMore;
    std::size_t consumed = 0; // Ready: bytes of the request, head and body
    int status = 0;           // Refused: the status to answer with
    std::string error;        // Refused: why
    bool wantsContinue = false;
};

Parsed refused(int status, std::string error) {
    Parsed p;
    p.kind = Parsed::Refused;
    p.status = status;
    p.error = std::move(error);
    return p;
}

// The head: request line and header lines, split at CRLF. Returns the error, or empty.
std::string parseHead(std::string_view head, HttpServer::Request& req, bool& http10) {
    const std::size_t lineEnd = head.find("\r\n");
    // Without a CRLF the head is the request line alone: lineEnd is npos and substr takes
    // everything.
    const std::string_view line = head.substr(0, lineEnd);
    // The method ends at the first space and the version starts after the last. "GET / HTTP/1.1"
    // has a = 3 and b = 5, so the target is the one character at 4. A line with a single space has
    // a == b and is refused.
    const std::size_t a = line.find(' '), b = line.rfind(' ');
    if (a == std::string_view::npos || a == b) return "the request line is METHOD TARGET HTTP/1.1";
    const std::string_view method = line.substr(0, a), target = line.substr(a + 1, b - a - 1),
                           version = line.substr(b + 1);
    if (method.empty() || !std::all_of(method.begin(), method.end(), isTokenChar))
        return "the request line is METHOD TARGET HTTP/1.1";
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return "only HTTP/1.1 and HTTP/1.0 are served";
    if (target.empty() || target.front() != '/') return "the target is a path starting with /";
    http10 = version == "HTTP/1.0";
    req.method = std::string(method);
    const std::size_t q = target.find('?');
    // The path is cut at '?' before it is decoded, so an escaped "%3F" stays part of the path and
    // starts no query.
    std::optional<std::string> path = decoded(target.substr(0, q), false);
    if (!path) return "the path holds a broken %-escape or a NUL byte";
    req.path = std::move(*path);
    if (q != std::string_view::npos) {
        std::string_view rest = target.substr(q + 1);
        while (!rest.empty()) {
            const std::size_t amp = rest.find('&');
            const std::string_view pair = rest.substr(0, amp);
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
            // Empty pairs are skipped and a name without '=' gets an empty value: "a=1&&b" gives
            // (a, "1") and (b, ""). Repeated names are all kept, in order.
            if (pair.empty()) continue;
            const std::size_t eq = pair.find('=');
            std::optional<std::string> name = decoded(pair.substr(0, eq), true);
            std::optional<std::string> value =
                decoded(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
            if (!name || !value) return "the query holds a broken %-escape or a NUL byte";
            req.query.emplace_back(std::move(*name), std::move(*value));
        }
    }
    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view h = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        const std::size_t colon = h.find(':');
        // A folded line begins with a space or tab, which is no token character, so it fails here,
        // as does a space between name and colon.
        if (colon == 0 || colon == std::string_view::npos ||
            !std::all_of(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(colon), isTokenChar))
            return "a header line is NAME: VALUE (no folded lines)";
        // Names are stored in lower case because header() and countOf() compare them exactly;
        // callers pass lower-case names.
        req.headers.emplace_back(lowered(h.substr(0, colon)), std::string(trimmed(h.substr(colon + 1))));
    }
    return "";
}

int countOf(const HttpServer::Request& req, std::string_view name) {
    return static_cast<int>(std::count_if(req.headers.begin(), req.headers.end(),
                                          [&](const auto& h) { return h.first == name; }));
}

// Decodes a chunked body from `raw`; NeedMore until its last chunk and trailers are in. Every byte
// received counts against the limit, the framing included, so the buffer never outgrows it.
Parsed parseChunked(std::string_view raw, std::size_t maxBody, std::string& body) {
    if (raw.size() > maxBody) return refused(413, "the body is too large");
    // Decoding starts over whenever more bytes arrive, so nothing from an earlier, incomplete
    // attempt may stay in `body`.
    body.clear();
    std::size_t at = 0;
    // For "4" CRLF "abcd" CRLF "0" CRLF CRLF: the size line ends at 1, data starts at 3, and 3 + 4
    // + 2 = 9 bytes are needed. The next size line starts at 9, its 0 ends the loop with `at` =
    // 12, and the empty trailer line brings consumed to 14.
    for (;;) {
        const std::size_t end = raw.find("\r\n", at);
        if (end == std::string_view::npos) return {};
        std::string_view sizeText = raw.substr(at, end - at);
        // A chunk extension, anything after ';', is ignored.
        sizeText = sizeText.substr(0, sizeText.find(';'));
        std::size_t size = 0;
        const auto [ptr, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
        if (ec == std::errc::result_out_of_range) return refused(413, "the body is too large");
        // The number must fill the whole text: "4x" stops early at 'x' and is refused, and so is
        // an empty size.
        if (ec != std::errc() || ptr != sizeText.data() + sizeText.size() || sizeText.empty())
            return refused(400, "a chunk starts with its size in hexadecimal");
        // `size` is tested alone first, so a huge value never enters the sum, where it could wrap
        // around and seem small.
        if (size > maxBody || body.size() + size > maxBody) return refused(413, "the body is too large");
        at = end + 2;
        if (size == 0) break;
        if (raw.size() < at + size + 2) return {};
        if (raw.substr(at + size, 2) != "\r\n") return refused(400, "a chunk ends with CRLF");
        body.append(raw.substr(at, size));
        at += size + 2;
    }
    for (;;) { // trailer lines, up to the empty line
        const std::size_t end = raw.find("\r\n", at);
        if (end == std::string_view::npos) return {};
        // An empty line ends the trailers; lines before it are skipped and do not reach the
        // request's headers.
        const bool last = end == at;
        at = end + 2;
        if (last) break;
    }
    Parsed p;
    p.kind = Parsed::Ready;
    p.consumed = at;
    return p;
}

// Parses from the first byte of `in` on each call and keeps no state between calls, so a request
// arriving in pieces is parsed again until it is whole. `consumed` counts when the result is
// Ready; `close` says whether the connection ends after the answer.
Parsed parseRequest(std::string_view in, const HttpServer::Limits& limits, HttpServer::Request& req,
                    bool& close) {
    const std::size_t headEnd = in.find("\r\n\r\n");
    // Two cases are refused: the head ends beyond the limit, or the limit is passed with no end in
    // sight. A short buffer without the empty line just waits. Body bytes after a head that fits
    // do not count here.
    if (headEnd == std::string_view::npos || headEnd + 4 > limits.maxHead) {
        if (in.size() > limits.maxHead || headEnd != std::string_view::npos)
            return refused(431,
                           fmt::format("the request line and headers take at most {} bytes", limits.maxHead));
        return {};
    }
    req = HttpServer::Request();
    bool http10 = false;
    if (std::string error = parseHead(in.substr(0, headEnd), req, http10); !error.empty())
        return refused(400, error);
    const std::string* connection = req.header("connection");
    const std::string connectionValue = connection ? lowered(*connection) : "";
    // HTTP/1.1 keeps the connection open unless told to close it; HTTP/1.0 closes it unless asked
    // for keep-alive.
    close = http10 ? connectionValue != "keep-alive" : connectionValue == "close";
    if (countOf(req, "host") != 1) return refused(400, "a request has one Host header");
    const std::string* length = req.header("content-length");
    const std::string* encoding = req.header("transfer-encoding");
    // Two statements of the body's length could disagree, and then the start of the next request
    // on this connection would be uncertain.
    if (countOf(req, "content-length") > 1 || countOf(req, "transfer-encoding") > 1 || (length && encoding))
        return refused(400, "a body has one Content-Length or Transfer-Encoding: chunked, not both");
    const std::size_t bodyStart = headEnd + 4;
    Parsed p;
    const std::string* expect = req.header("expect");
    // Kept in the NeedMore result too, since it matters while the body is still to come.
    p.wantsContinue = expect && lowered(*expect) == "100-continue";
    if (encoding) {
        if (lowered(*encoding) != "chunked") return refused(501, "only a chunked Transfer-Encoding is read");
        Parsed chunked = parseChunked(in.substr(bodyStart), limits.maxBody, req.body);
        // parseChunked() counts from the body's start; the caller erases from the start of the
        // head.
        chunked.consumed += bodyStart;
        chunked.wantsContinue = p.wantsContinue;
        return chunked;
    }
    std::size_t size = 0;
    if (length) {
        const auto [ptr, ec] = std::from_chars(length->data(), length->data() + length->size(), size);
        if (ec == std::errc::result_out_of_range) return refused(413, "the body is too large");
        if (ec != std::errc() || ptr != length->data() + length->size() || length->empty())
            return refused(400, "Content-Length is a whole number");
        // Refused from the declared length, before the body is collected. It also keeps the sum of
        // bodyStart and size small.
        if (size > limits.maxBody) return refused(413, "the body is too large");
    }
    if (in.size() < bodyStart + size) return p;
    req.body.assign(in.substr(bodyStart, size));
    p.kind = Parsed::Ready;
    p.consumed = bodyStart + size;
    return p;
}

} // namespace

const std::string* HttpServer::Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key == name) return &value;
    return nullptr;
}

// What one client's socket needs between poll rounds. `in` holds bytes not yet taken by a whole
// request, `out` bytes not yet sent, and fd -1 marks a connection for the sweep in run().
struct HttpServer::Connection {
    int fd = -1;
    std::string in;
    std::string out;
    Clock::time_point since; // accepted, or its last whole request read
    bool closing = false;    // close once `out` is sent
    bool continued = false;  // "100 Continue" sent for the request being read
    bool shut = false;       // closing, its response sent: what else arrives is read and dropped
    std::size_t dropped = 0; // bytes read and dropped after a refusal
};

HttpServer::HttpServer(Limits limits) : limits_(limits) {
    // If the pipe cannot be made both ends are -1, which poll() skips and the destructor leaves
    // alone.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

HttpServer::~HttpServer() {
    for (Connection& c : connections_)
        ::close(c.fd);
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

// Returns the port really bound, or -1 on failure; with port 0 the system picks a free one and
// getsockname() reads it back. `host` is a dotted IPv4 address, as inet_pton() resolves no names.
// A listener that fails later on is closed by the destructor.
int HttpServer::bind(const char* host, int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) return -1;
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host, &addr.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 128) != 0)
        return -1;
    socklen_t size = sizeof addr;
    if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) return -1;
    return ntohs(addr.sin_port);
}

void HttpServer::setHandler(Handler handler) {
    handler_ = std::move(handler);
}

// One write to the pipe, so it may come from another thread while run() waits in poll(). The byte
// is not read back: a stop() before run() is not lost, and a later run() returns at once.
void HttpServer::stop() {
    const char byte = 1;
    // The result can be ignored when the pipe is full, because a wake-up is then already pending.
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
}

std::string HttpServer::serialize(const Response& response, bool close) {
    std::string out = fmt::format("HTTP/1.1 {} {}\r\n", response.status, reasonOf(response.status));
    if (!response.contentType.empty()) out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // The length is sent even for an empty body, so a client on a kept connection knows where the
    // answer ends.
    out += fmt::format("Content-Length: {}\r\n", response.body.size());
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    out += response.body;
    return out;
}

// Picks the connection whose last whole request, or acceptance, lies furthest back. Erasing shifts
// the others, so this must not run while run() walks connections_ beside `fds`.
void HttpServer::closeIdlest() {
    auto idlest =
        std::min_element(connections_.begin(), connections_.end(),
                         [](const Connection& a, const Connection& b) { return a.since < b.since; });
    if (idlest == connections_.end()) return;
    ::close(idlest->fd);
    connections_.erase(idlest);
}

void HttpServer::accept() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // The listener does not block, so the loop takes waiting clients until accept4() has none
        // left or fails.
        if (fd < 0) return;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // At the limit the idlest connection makes room, so a new client is let in rather than
        // turned away.
        if (connections_.size() >= limits_.maxConnections) closeIdlest();
        Connection c;
        c.fd = fd;
        c.since = Clock::now();
        connections_.push_back(std::move(c));
    }
}

// Returns false when the connection is broken. True may leave bytes in `out`: the socket is full,
// and run() asks for POLLOUT until they are gone.
bool HttpServer::writeTo(Connection& c) {
    while (!c.out.empty()) {
        // MSG_NOSIGNAL makes a client that has gone an error here; otherwise SIGPIPE would end the
        // process by default.
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        c.out.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

// Takes one read of at most 64 KiB, answers the whole requests now in the buffer, and returns
// false when the connection is to be closed.
bool HttpServer::readFrom(Connection& c) {
    char buffer[64 << 10];
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (c.closing) { // the rest of a refused request is dropped, up to a body's worth
        c.dropped += static_cast<std::size_t>(n);
        return c.dropped <= limits_.maxBody;
    }
    c.in.append(buffer, static_cast<std::size_t>(n));
    // One read may complete several requests sent back to back; they are answered in order. After
    // a request that closes the connection the rest is not parsed.
    while (!c.closing) {
        Request req;
        bool close = false;
        const Parsed p = parseRequest(c.in, limits_, req, close);
        if (p.kind == Parsed::NeedMore) {
            // The same head is parsed again with each arrival, so without `continued` the interim
            // answer would be sent repeatedly.
            if (p.wantsContinue && !c.continued) {
                c.out += "HTTP/1.1 100 Continue\r\n\r\n";
                c.continued = true;
            }
            break;
        }
        Response res;
        if (p.kind == Parsed::Refused) {
            res.status = p.status;
            res.body = jsonText(nlohmann::json{{"error", p.error}});
            c.closing = true;
        } else {
            try {
                handler_(req, res);
            } catch (const std::exception& e) {
                // Starts from a fresh response, so nothing the handler filled in before throwing
                // goes out with the error.
                res = Response();
                res.status = 500;
                res.body = jsonText(nlohmann::json{{"error", e.what()}});
            }
            c.in.erase(0, p.consumed);
            // Set after the handler returns, so the time it took does not count as idle.
            c.since = Clock::now();
            c.continued = false;
            c.closing = close;
        }
        c.out += serialize(res, c.closing);
    }
    // Tries to send at once instead of waiting a poll round for POLLOUT.
    return writeTo(c);
}

void HttpServer::run() {
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt each round: index 0 is the listener, 1 the wake pipe, and connection i sits at i
        // + 2.
        fds.assign({{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}});
        for (const Connection& c : connections_)
            fds.push_back({c.fd, static_cast<short>(c.out.empty() ? POLLIN : POLLIN | POLLOUT), 0});
        // Wakes after 250 ms even without traffic, so the idle limit is still applied.
        const int ready = ::poll(fds.data(), fds.size(), 250);
        // An interrupted poll goes on: the revents are still the zeros set above, so the round
        // merely checks for idle connections.
        if (ready < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        const Clock::time_point now = Clock::now();
        // Connections in the same order as `fds` from index 2; a closed one is marked and swept after.
        for (std::size_t i = 0; i < connections_.size() && ready > 0; ++i) {
            Connection& c = connections_[i];
            const short ev = fds[i + 2].revents;
            bool keep = true;
            if (ev & (POLLERR | POLLNVAL)) keep = false;
            if (keep && (ev & POLLOUT)) keep = writeTo(c);
            // POLLHUP also leads to a read, so that recv() reports the end of the stream or the
            // error.
            if (keep && (ev & (POLLIN | POLLHUP))) keep = readFrom(c);
            if (keep && c.closing && c.out.empty() && !c.shut) {
                // Not closed at once: a client still sending the body of a refused request would get
                // a reset and could lose the response. The idle limit ends it in any case.
                ::shutdown(c.fd, SHUT_WR);
                c.shut = true;
            }
            if (!keep) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        // `since` may be later than `now` if a request was answered in this round; the difference
        // is then negative and the connection stays. A refusal does not renew `since`, so a client
        // that keeps sending afterwards still runs out of time.
        for (Connection& c : connections_)
            if (c.fd >= 0 && now - c.since > limits_.idle) {
                ::close(c.fd);
                c.fd = -1;
            }
        // Swept after the loop, since erasing inside it would break the match between connections_
        // and `fds`.
        std::erase_if(connections_, [](const Connection& c) { return c.fd < 0; });
        // Comes last because accept() adds and may erase connections, which have no matching entry
        // in `fds` until the next round.
        if (fds[0].revents & POLLIN) accept();
    }
}

} // namespace casework
