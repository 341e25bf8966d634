// A step of the viewer as the page makes it, against the same step made in process: POST /api/step for
// one frame on a keep-alive loopback connection (request, handler, response, read to its last byte)
// against ViewSession::step and the state as JSON text, which is what the handler does. The ratio is what
// HTTP costs a step; a response held back by delayed acknowledgements (header and body in two writes
// without TCP_NODELAY) showed as some 40 ms per step, a ratio in the hundreds.
#include "casework/engine/core/JsonText.h"
#include "tool/ViewCommand.h"
#include "tool/view/HttpServer.h"
#include "tool/view/ViewSession.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef CASEWORK_SOURCE_DIR
#error "CASEWORK_SOURCE_DIR names the source folder (the demo game is played from there)"
#endif

namespace {

using namespace casework;

std::unique_ptr<ViewSession> openDemo() {
    ViewOptions options;
    options.game = CASEWORK_SOURCE_DIR "/examples/demo/game.json";
    options.fresh = true; // a store in memory
    int code = 0;
    return ViewSession::open(options, code);
}

void ViewStep_baseline(benchmark::State& state) {
    std::unique_ptr<ViewSession> session = openDemo();
    if (!session) return state.SkipWithError("the demo does not open");
    for (auto _ : state) {
        const std::string problem = session->step(1, {});
        const std::string sent = jsonText(session->state({}));
        benchmark::DoNotOptimize(sent.data());
        if (!problem.empty()) return state.SkipWithError(problem.c_str());
    }
}

// Reads one response to its last byte (by its Content-Length); false when the connection ends first.
bool readResponse(int fd, std::string& buffer) {
    buffer.clear();
    char chunk[1 << 16];
    for (;;) {
        const std::size_t head = buffer.find("\r\n\r\n");
        if (head != std::string::npos) {
            const std::size_t at = buffer.find("Content-Length: ");
            if (at == std::string::npos) return false;
            if (buffer.size() >= head + 4 + std::stoul(buffer.substr(at + 16)))
                return buffer.starts_with("HTTP/1.1 200");
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

void ViewStep(benchmark::State& state) {
    std::unique_ptr<ViewSession> session = openDemo();
    if (!session) return state.SkipWithError("the demo does not open");
    HttpServer server(HttpServer::Limits{});
    const int port = server.bind("127.0.0.1", 0);
    const ViewAccess access{"bench", "127.0.0.1:" + std::to_string(port)};
    addViewRoutes(server, *session, access);
    std::thread listener([&server] { server.run(); });

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    const std::string body = R"({"frames": 1})";
    const std::string request =
        "POST /api/step HTTP/1.1\r\nHost: " + access.host + "\r\nX-Casework-Token: " + access.token +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
        body;
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        state.SkipWithError("cannot connect");
    } else {
        for (auto _ : state) {
            if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
                    static_cast<ssize_t>(request.size()) ||
                !readResponse(fd, response)) {
                state.SkipWithError("the step failed");
                break;
            }
        }
    }
    state.counters["bytes"] = static_cast<double>(response.size());
    ::close(fd);
    server.stop();
    listener.join();
}

// The same number of steps on both sides: each answer holds the transcript so far, which grows with them.
BENCHMARK(ViewStep_baseline)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);
BENCHMARK(ViewStep)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1000); // the server works on its own thread

} // namespace
