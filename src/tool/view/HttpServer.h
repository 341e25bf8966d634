#pragma once
// HttpServer: the viewer's HTTP/1.1 server on one thread. It reads requests from many connections at once
// (poll), hands each whole request to the handler and sends each response in a single write on a socket
// with TCP_NODELAY, so a keep-alive round trip costs what the handler costs, not a delayed ACK.
//
// What reaches it is not trusted (any program on the machine, and any web page the user visits, can open
// a connection to a loopback port), so the server bounds what a connection can take:
// - a request's head (request line and headers) at most `Limits::maxHead` bytes, its body at most
//   `Limits::maxBody` bytes however it is framed (Content-Length or chunked: a chunked body is counted as
//   it arrives, so it cannot grow past the limit before it ends);
// - a connection that sends no whole request for `Limits::idle` is closed, whether it sends nothing or
//   a byte at a time;
// - at most `Limits::maxConnections` are open: a new one beyond that closes the one that has been idle
//   the longest, so a flood of idle connections cannot keep out a page that is in use.
// A request that breaks a rule gets a 4xx response with {"error": message} and the connection is closed
// (once at most another `maxBody` bytes were read and dropped, so that a client still sending gets the
// response rather than a reset).

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace casework {

class HttpServer {
public:
    struct Request {
        std::string method;                                       ///< "GET", "POST", ...
        std::string path;                                         ///< percent-decoded, without the query
        std::vector<std::pair<std::string, std::string>> query;   ///< decoded name=value pairs, in order
        std::vector<std::pair<std::string, std::string>> headers; ///< names in lower case, in order
        std::string body;                                         ///< decoded (chunked framing removed)
        /// The value of header `name` (lower case), or null when absent.
        const std::string* header(std::string_view name) const;
    };
    struct Response {
        int status = 200;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers; ///< sent as given, before Content-Length
        std::string body;
    };
    using Handler = std::function<void(const Request&, Response&)>;

    struct Limits {
        std::size_t maxHead = 16 << 10;
        std::size_t maxBody = 1 << 20;
        std::size_t maxConnections = 64;
        std::chrono::milliseconds idle{10000};
    };

    explicit HttpServer(Limits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Listens on `host` (an IPv4 address) and `port` (0: any free one). Returns the port, or -1.
    int bind(const char* host, int port);
    /// The handler of every whole request; set before run(). An exception it throws answers 500.
    void setHandler(Handler handler);
    /// Serves until stop(); call once, after bind().
    void run();
    /// Makes run() return (from any thread) once the request in hand is answered.
    void stop();

    /// The response text for `response` as sent (status line, headers, body): one buffer, one write.
    static std::string serialize(const Response& response, bool close);

private:
    struct Connection;
    void accept();
    bool readFrom(Connection& c); // false: close it
    bool writeTo(Connection& c);  // sends what it can; false: close it
    void closeIdlest();

    Handler handler_;
    Limits limits_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<Connection> connections_;
};

} // namespace casework
