// The viewer's server as a page talks to it: bad requests are refused with a message and change nothing,
// only pictures inside the game's folder are served, what the page plays is what `play` replays from the
// saved timeline, an edit on disk reloads the game at the same frame, and several pages at once are served.
#include "support/ToolFixture.h"
#include "tool/ViewCommand.h"
#include "tool/view/HttpServer.h"
#include "tool/view/ViewSession.h"
#include "tool/view/ViewStore.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using casework::ViewOptions;
using casework::ViewSession;
using Json = nlohmann::json;

class ViewServer : public casework::test::ToolFixture {
protected:
    // The HTTP client writes without MSG_NOSIGNAL: a connection the server closed must fail the call and
    // its assertion, not end the whole test binary with SIGPIPE.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    void TearDown() override {
        // The listener thread has to end before the base fixture's teardown and before the members
        // are destroyed: destroying a std::thread that is still joinable ends the whole program.
        stop();
        ToolFixture::TearDown();
    }

    /// A one-scene game (frame time 0.1 s) with a picture, and a file and a picture beside its folder.
    std::filesystem::path smallGame(const std::string& objectName = "A") {
        file("outside.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
        file("secret.txt", "not for the page");
        file("g/pictures/badge.svg",
             "<svg xmlns='http://www.w3.org/2000/svg'><rect width='4' height='4'/></svg>");
        std::filesystem::create_symlink(dir_ / "outside.svg", dir_ / "g/pictures/link.svg");
        // A folder whose name extends the game's ("g2" starts with "g") is outside it all the same.
        file("g2/beside.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
        std::filesystem::create_symlink(dir_ / "g2/beside.svg", dir_ / "g/pictures/beside.svg");
        writeScene(objectName);
        return file("g/game.json", R"({"name": "G", "scenes": ["s.json"],
            "settings": {"frameTime": 0.1, "fixedDeltaTime": 0.1}})");
    }
    void writeScene(const std::string& objectName, const std::string& moreObjects = "") {
        file("g/s.json",
             R"({"name": "S", "objects": [{"name": ")" + objectName + R"("})" + moreObjects + "]}");
    }

    /// Opens the game and serves it on a free loopback port.
    void start(ViewOptions options) {
        int code = 0;
        session_ = ViewSession::open(options, code);
        ASSERT_TRUE(session_) << "exit code " << code;
        server_ = std::make_unique<casework::HttpServer>(limits_);
        port_ = server_->bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        access_ = {casework::newViewToken(), "127.0.0.1:" + std::to_string(port_)};
        ASSERT_EQ(access_.token.size(), 32u);
        casework::addViewRoutes(*server_, *session_, access_);
        listener_ = std::thread([this] { server_->run(); });
    }
    void stop() {
        if (!listener_.joinable()) return;
        server_->stop();
        listener_.join();
    }
    /// A client of the page: it sends the token (and Host 127.0.0.1:PORT, as every client does).
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_default_headers({{"X-Casework-Token", access_.token}});
        return c;
    }

    /// POST /api/step; the response's status and JSON body.
    std::pair<int, Json> step(const Json& body) {
        auto res = client().Post("/api/step", body.dump(), "application/json");
        // Status 0 stands for no response at all. A body that is not JSON gives a discarded value
        // instead of an exception, so callers check the status before they use the body.
        if (!res) return {0, nullptr};
        return {res->status, Json::parse(res->body, nullptr, false)};
    }
    Json state(const std::string& query = "") {
        auto res = client().Get(("/api/state" + query).c_str());
        EXPECT_TRUE(res && res->status == 200);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    std::string get(const std::string& path, int expectedStatus) {
        auto res = client().Get(path.c_str());
        EXPECT_TRUE(res) << path;
        if (!res) return "";
        // The body goes into the failure message because a refusal carries its reason there.
        EXPECT_EQ(res->status, expectedStatus) << path << ": " << res->body;
        return res->body;
    }

    /// A connection to the server as a raw socket (a reply waited for at most 10 s).
    int connectRaw() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port_));
        ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        const timeval wait{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        return fd;
    }
    /// Reads what the server sends until it closes the connection or has sent a whole response.
    static std::string readReply(int fd) {
        std::string reply;
        char buffer[4096];
        for (;;) {
            const std::size_t head = reply.find("\r\n\r\n");
            if (head != std::string::npos) {
                const std::size_t at = reply.find("Content-Length: ");
                if (at != std::string::npos && reply.size() >= head + 4 + std::stoul(reply.substr(at + 16)))
                    return reply;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return reply;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    /// Sends `request` as it is on a new connection; the reply.
    std::string raw(const std::string& request) const {
        const int fd = connectRaw();
        EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        std::string reply = readReply(fd);
        ::close(fd);
        return reply;
    }
    static int statusOf(const std::string& reply) {
        return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0;
    }

    std::unique_ptr<ViewSession> session_;
    casework::HttpServer::Limits limits_;
    std::unique_ptr<casework::HttpServer> server_;
    casework::ViewAccess access_;
    std::thread listener_;
    int port_ = 0;
};

TEST_F(ViewServer, BadRequestsAreRefusedWithAMessageAndPlayNothing) {
    ViewOptions options;
    options.game = smallGame();
    options.fresh = true;
    start(options);
    struct Case {
        std::string body;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"not json", "JSON object"},
        {R"({"frames": 0})", "frames"},
        {R"({"frames": 601})", "frames"},
        {R"({"frames": "1"})", "frames"},
        {R"({"since": -1})", "since"},
        {R"({"inputs": "click A"})", "inputs"},
        {R"({"inputs": [7]})", "inputs"},
        {R"({"inputs": ["fly away"]})", "unknown action"},
        {R"({"inputs": ["click A", "touch down"]})", "touch down"},
        {R"({"inputs": ["quit"]})", "not an input of the viewer"},
        {R"({"inputs": ["until scene S"]})", "not an input of the viewer"},
        {"{\"inputs\": [\"click A\\nquit\"]}", "control characters"},
    };
    for (const Case& c : cases) {
        auto res = client().Post("/api/step", c.body, "application/json");
        ASSERT_TRUE(res) << c.body;
        EXPECT_EQ(res->status, 400) << c.body;
        EXPECT_NE(res->body.find(c.says), std::string::npos) << c.body << " -> " << res->body;
    }
    for (const std::string query : {"?since=x", "?tree=2", "?generation=1.5", "?colour=red"})
        EXPECT_NE(get("/api/state" + query, 400).find("error"), std::string::npos) << query;
    EXPECT_NE(get("/api/nothing", 404).find("no such page or API"), std::string::npos);
    get("/page/missing.js", 404);
    EXPECT_EQ(client().Post("/api/state", "{}", "application/json")->status, 404);
    // The smallest body refused: the server drains at most another limit's worth before it closes, so a
    // bigger one could meet a reset before its response, which is the client's loss, not a fault here.
    auto huge = client().Post("/api/step", std::string(casework::HttpServer::Limits{}.maxBody + 1, ' '),
                              "application/json");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_NE(huge->body.find("too large"), std::string::npos) << huge->body;

    const Json s = state();
    EXPECT_EQ(s["frame"], 0);
    EXPECT_EQ(s["inputs"], 0);
    EXPECT_EQ(s["ended"], nullptr);
}

TEST_F(ViewServer, ServesThePageAndOnlyPicturesInsideTheGameFolder) {
    ViewOptions options;
    options.game = smallGame();
    options.fresh = true;
    start(options);
    EXPECT_NE(get("/", 200).find("<canvas"), std::string::npos);
    EXPECT_NE(get("/page/main.js", 200).find("import"), std::string::npos);
    auto pic = client().Get("/game/pictures/badge.svg");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->status, 200);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_NE(pic->body.find("<rect"), std::string::npos);
    struct Case {
        std::string path;
        int status;
    };
    for (const Case& c : std::vector<Case>{{"/game/../outside.svg", 403},
                                           {"/game/%2e%2e/outside.svg", 403},
                                           {"/game/pictures/..%2f..%2foutside.svg", 403},
                                           {"/game/pictures/link.svg", 403},
                                           {"/game/pictures/beside.svg", 403},
                                           {"/game/../g2/beside.svg", 403},
                                           {"/game/%2Fetc%2Fpasswd.svg", 403},
                                           {"/game/game.json", 403},
                                           {"/game/../secret.txt", 403},
                                           {"/game/pictures/none.svg", 404}})
        EXPECT_NE(get(c.path, c.status).find("error"), std::string::npos) << c.path;
}

// The demo's walkthrough watched in the page, with a reward given from the page at the end: the page's
// transcript is the golden one (the viewer changes nothing), and `play` replays the saved timeline to
// exactly what the page showed.
TEST_F(ViewServer, WhatThePagePlaysIsWhatPlayReplaysFromTheSavedTimeline) {
    ViewOptions options;
    options.game = CASEWORK_SOURCE_DIR "/examples/demo/game.json";
    options.input = CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.timeline";
    options.fresh = true;
    start(options);
    const std::string golden =
        casework::test::readAll(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.expected");
    // At 3 s the detective walks to the desk: the state shows him and the way he has still to go.
    const auto [walking, walkState] = step({{"frames", 150}});
    ASSERT_EQ(walking, 200);
    std::vector<std::string> kinds;
    for (const Json& item : walkState["world"])
        if (item["path"] == "Detective")
            kinds.push_back(item["kind"].get<std::string>() + ":" + std::to_string(item["points"].size()));
    EXPECT_EQ(kinds, (std::vector<std::string>{"route:4", "marker:1"}));
    EXPECT_EQ(walkState["cameras"], Json::parse(R"([{"path":"Main Camera","main":true}])"));
    EXPECT_TRUE(walkState["ad"].is_null());
    int played = 150;
    auto playTo = [&](int frame) {
        while (played < frame) {
            const int n = std::min(600, frame - played);
            const auto [status, body] = step({{"frames", n}});
            ASSERT_EQ(status, 200) << body.dump();
            played += n;
        }
    };
    // The badge's video on screen: the page draws it with the buttons of the simulated service.
    playTo(559);
    EXPECT_EQ(state()["ad"], Json::parse(R"({"kind":"rewarded","buttons":[
        {"label":"reward","input":"ads reward"},{"label":"close","input":"ads close"},
        {"label":"click","input":"ads click"},{"label":"fail next rewarded","input":"ads fail rewarded"}]})"));
    // The evidence pick: the knife is its material's picture through the pick's own camera (a collider is
    // hidden), where a tap picks it (the walkthrough's drag ends there).
    playTo(2489);
    const Json evidence = state();
    int pickCamera = -1;
    for (std::size_t i = 0; i < evidence["cameras"].size(); ++i)
        if (evidence["cameras"][i]["path"] == "EvidencePick/EvidenceCamera") pickCamera = static_cast<int>(i);
    std::vector<std::string> knife;
    for (const Json& item : evidence["world"])
        if (item["path"] == "Knife" && item["camera"] == pickCamera)
            knife.push_back(item["kind"].get<std::string>() + (item.contains("hidden") ? " hidden" : "") +
                            " " + item["points"][0].dump());
    EXPECT_EQ(knife, (std::vector<std::string>{"box hidden [80.09,853.87]", "sprite [207.45,960.0]"}));
    playTo(3199);
    EXPECT_EQ(get("/api/transcript", 200), golden);
    EXPECT_EQ(state()["pending"], 0);

    const auto [status, body] = step({{"frames", 5}, {"inputs", {"ads reward", "click Nowhere"}}});
    ASSERT_EQ(status, 200) << body.dump();
    const std::string timeline = get("/api/timeline", 200);
    EXPECT_NE(timeline.find("\n@f3200 ads reward\n@f3200 click Nowhere\n@f3205 quit\n"), std::string::npos)
        << timeline;
    const std::string transcript = get("/api/transcript", 200);
    EXPECT_NE(transcript.find("] timeline: line "), std::string::npos) << "the missing button is reported";
    // The page plays past the missing button; so does a replay that keeps going.
    const casework::test::ToolRun replay =
        run("play examples/demo/game.json --fresh --trace --keep-going --input " +
            file("saved.timeline", timeline).string() + " --expect " +
            file("page.transcript", transcript).string());
    EXPECT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.out, transcript);
}

// With --locale the page plays the translation exactly as `play --locale` does: the French walkthrough
// gives the French golden transcript, and a table that cannot be read refuses to open like play does.
TEST_F(ViewServer, ALocalePlaysTheTranslationAsPlayDoes) {
    ViewOptions options;
    options.game = CASEWORK_SOURCE_DIR "/examples/demo/game.json";
    options.input = CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.fr.timeline";
    options.locale = CASEWORK_SOURCE_DIR "/examples/demo/locale/fr.csv";
    options.fresh = true;
    start(options);
    // No state is looked at on the way, so the pieces are five steps of 600 frames and one of 199.
    for (int played = 0; played < 3199;) {
        const int n = std::min(600, 3199 - played);
        const auto [status, body] = step({{"frames", n}});
        ASSERT_EQ(status, 200) << body.dump();
        played += n;
    }
    EXPECT_EQ(get("/api/transcript", 200),
              casework::test::readAll(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.fr.expected"));

    // The options are reused with just the table changed, so the different result comes from the
    // table. open() returns null and sets code: 65 for a table that is there but cannot be read,
    // 66 for one that does not exist.
    options.locale = file("broken.csv", "id,speaker\n");
    int code = 0;
    EXPECT_EQ(ViewSession::open(options, code), nullptr);
    EXPECT_EQ(code, 65);
    options.locale = dir_ / "missing.csv";
    EXPECT_EQ(ViewSession::open(options, code), nullptr);
    EXPECT_EQ(code, 66);
}

TEST_F(ViewServer, AnEditReloadsAtTheSameFrameAndABrokenOneKeepsTheLastGoodGame) {
    ViewOptions options;
    options.game = smallGame("Before");
    options.fresh = true;
    start(options);
    // The click lands on frame 1 and the two steps add up to 3 + 7 = 10 frames, the position that
    // a reload has to reach again.
    ASSERT_EQ(step({{"frames", 3}, {"inputs", {"click Before"}}}).first, 200);
    ASSERT_EQ(step({{"frames", 7}}).first, 200);
    // Kept as a starting value so the checks below test the change in generation, not a fixed
    // number.
    const std::int64_t generation = state()["generation"];
    EXPECT_FALSE(session_->reloadIfChanged()) << "nothing changed yet";

    EXPECT_EQ(state()["findings"], Json::array());
    // The edit adds a dialogue that nothing starts: `check` finds it, and so does the page.
    writeScene("AfterTheEdit", R"(, {"name": "Dialogs", "components": [{"type": "DialogManager",
        "Executors": [{"id": "b"}], "Dialogs": [{"id": "ask", "ExecutorId": "b", "LastDiologue": true,
        "Speechs": [{"Text": "Who?", "AudioLink": false}]}]}]})");
    // The reload plays the ten frames again on the edited game. The recorded click still names
    // Before, which the edit has renamed; it stays in the timeline all the same and does not stop
    // the replay.
    ASSERT_TRUE(session_->reloadIfChanged());
    Json s = state("?tree=1");
    EXPECT_EQ(s["frame"], 10);
    EXPECT_EQ(s["generation"], generation + 1);
    EXPECT_EQ(s["errors"], Json::array());
    // Ends the test here if there is no finding, because the next lines read element 0.
    ASSERT_EQ(s["findings"].size(), 1u) << s["findings"];
    EXPECT_EQ(s["findings"][0]["file"].get<std::string>().rfind("s.json:", 0), 0u) << s["findings"];
    EXPECT_NE(s["findings"][0]["message"].get<std::string>().find("CW301"), std::string::npos);
    EXPECT_EQ(s["tree"][0]["name"], "AfterTheEdit");
    EXPECT_EQ(s["inputs"], 1) << "the recorded input was replayed";
    EXPECT_NE(get("/api/timeline", 200).find("@f1 click Before\n"), std::string::npos);

    file("g/s.json", R"({"name": "S", "objects": [{"name": )");
    // True means that a change was noticed, not that it loaded. The errors are filled in while
    // frame, generation and tree stay those of the last game that did load.
    ASSERT_TRUE(session_->reloadIfChanged());
    s = state("?tree=1");
    ASSERT_FALSE(s["errors"].empty());
    EXPECT_EQ(s["errors"][0]["file"].get<std::string>().rfind("s.json:1:", 0), 0u) << s["errors"];
    EXPECT_EQ(s["frame"], 10);
    EXPECT_EQ(s["generation"], generation + 1);
    EXPECT_EQ(s["tree"][0]["name"], "AfterTheEdit");
    EXPECT_EQ(step({{"frames", 1}}).first, 200) << "the last good game plays on";
}

// A reload replays from the progress the session started from, not from what the run wrote since: the
// demo counts its level starts in the store, so a replay on the run's own store would show other lines.
TEST_F(ViewServer, AReloadReplaysFromTheStoredProgressTheSessionStartedFrom) {
    casework::test::copyExample("demo", dir_ / "demo");
    const std::filesystem::path prefs = dir_ / "demo.prefs";
    ASSERT_EQ(
        run("play " + (dir_ / "demo/game.json").string() + " --frames 200 --prefs " + prefs.string()).code,
        0);
    ViewOptions options;
    options.game = dir_ / "demo/game.json";
    options.prefs = prefs;
    start(options);
    ASSERT_EQ(step({{"frames", 200}}).first, 200);
    const std::string before = get("/api/transcript", 200);
    ASSERT_NE(before.find("prefs: LevelTry = 2"), std::string::npos) << "resumed from the first play";
    file("demo/notes.txt", "an edit");
    ASSERT_TRUE(session_->reloadIfChanged());
    EXPECT_EQ(state()["frame"], 200);
    EXPECT_EQ(get("/api/transcript", 200), before);
}

TEST_F(ViewServer, SeveralPagesAtOnceAreAllServed) {
    ViewOptions options;
    options.game = smallGame();
    options.fresh = true;
    start(options);
    constexpr int kPages = 6, kRequests = 20;
    std::atomic<int> ok{0};
    std::vector<std::thread> pages;
    for (int p = 0; p < kPages; ++p)
        pages.emplace_back([&] {
            httplib::Client c = client();
            for (int i = 0; i < kRequests; ++i) {
                auto stepped =
                    c.Post("/api/step", R"({"frames": 1, "tree": true, "select": "A"})", "application/json");
                auto seen = c.Get("/api/state?since=0&generation=-1");
                if (stepped && stepped->status == 200 && seen && seen->status == 200) ++ok;
            }
        });
    for (std::thread& t : pages)
        t.join();
    EXPECT_EQ(ok, kPages * kRequests);
    EXPECT_EQ(state()["frame"], kPages * kRequests);
}

} // namespace

namespace {

// Every attack a page on another origin, a rebinding DNS name or a program without the printed address
// can make: each is refused with 403 and changes nothing; the page's own requests still pass.
TEST_F(ViewServer, OnlyThePageAtThePrintedAddressCanUseTheApi) {
    ViewOptions options;
    options.game = smallGame();
    options.fresh = true;
    start(options);
    ASSERT_EQ(step({{"frames", 3}}).first, 200);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    const std::string token = "X-Casework-Token: " + access_.token + "\r\n";
    const std::string restart = "POST /api/restart HTTP/1.1\r\n";
    const std::string body = "{\"frames\": 5}";
    const std::string stepWith =
        "POST /api/step HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    struct Case {
        std::string what, request, says;
    };
    const std::vector<Case> cases = {
        {"a cross-origin text/plain restart (no preflight)",
         restart + host + token +
             "Origin: http://evil.example\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n\r\n",
         "Origin"},
        {"a cross-origin step",
         stepWith + host + token +
             "Origin: http://evil.example\r\n"
             "Content-Type: application/json\r\n\r\n" +
             body,
         "Origin"},
        {"a page on another port of this machine",
         stepWith + host + token +
             "Origin: http://127.0.0.1:1\r\n"
             "Content-Type: application/json\r\n\r\n" +
             body,
         "Origin"},
        {"a step sent as text/plain", stepWith + host + token + "Content-Type: text/plain\r\n\r\n" + body,
         "application/json"},
        {"a rebinding name reading the state",
         "GET /api/state HTTP/1.1\r\nHost: evil.example:" + std::to_string(port_) + "\r\n" + token + "\r\n",
         "Host"},
        {"a rebinding name reading the transcript",
         "GET /api/transcript HTTP/1.1\r\nHost: evil.example\r\n" + token + "\r\n", "Host"},
        {"a rebinding name reading the page", "GET / HTTP/1.1\r\nHost: evil.example\r\n\r\n", "Host"},
        {"a restart without the token", restart + host + "Content-Length: 0\r\n\r\n", "token"},
        {"a read with a wrong token",
         "GET /api/state?token=" + std::string(32, '0') + " HTTP/1.1\r\n" + host + "\r\n", "token"},
        {"a read with a token that is a prefix",
         "GET /api/state HTTP/1.1\r\n" + host + "X-Casework-Token: " + access_.token.substr(0, 8) +
             "\r\n\r\n",
         "token"},
    };
    for (const Case& c : cases) {
        const std::string reply = raw(c.request);
        EXPECT_EQ(statusOf(reply), 403) << c.what << "\n" << reply;
        EXPECT_NE(reply.find(c.says), std::string::npos) << c.what << "\n" << reply;
    }
    EXPECT_EQ(state()["frame"], 3) << "nothing was restarted or stepped";

    // The page's own requests: the token as a header, or in the query for a download link.
    EXPECT_EQ(statusOf(raw("GET /api/timeline?token=" + access_.token + " HTTP/1.1\r\n" + host + "\r\n")),
              200);
    EXPECT_EQ(statusOf(raw(stepWith + host + token + "Origin: http://127.0.0.1:" + std::to_string(port_) +
                           "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n" + body)),
              200);
    EXPECT_EQ(state()["frame"], 8);
}

// The page may run only its own scripts, and a game's SVG opened as a document runs none of its own.
TEST_F(ViewServer, ResponsesCarryAStrictPolicyAndPicturesRunNoScript) {
    ViewOptions options;
    options.game = smallGame();
    options.fresh = true;
    start(options);
    for (const char* path :
         {"/", "/page/main.js", "/api/state", "/game/pictures/badge.svg", "/api/nothing"}) {
        auto res = client().Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << path;
        const std::string policy = res->get_header_value("Content-Security-Policy");
        EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << path << ": " << policy;
        EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos) << path;
        EXPECT_EQ(policy.find("sandbox") != std::string::npos, std::string_view(path).starts_with("/game/"))
            << path << ": " << policy;
        if (!std::string_view(path).starts_with("/game/")) {
            EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << path;
        }
    }
}

// A chunked body is counted as it arrives: a bomb is cut at the limit (the server stops reading and
// answers 413 long before 400 MiB), a small chunked request is read like any other.
TEST_F(ViewServer, AChunkedBodyIsCountedAgainstTheLimit) {
    ViewOptions options;
    options.game = smallGame();
    options.fresh = true;
    start(options);
    const std::string head = "POST /api/step HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                             "\r\nX-Casework-Token: " + access_.token +
                             "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    const int fd = connectRaw();
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
    std::size_t sent = 0;
    while (sent < (400u << 20) && ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0)
        sent += chunk.size();
    const std::string reply = readReply(fd);
    ::close(fd);
    EXPECT_EQ(statusOf(reply), 413) << reply;
    EXPECT_NE(reply.find("too large"), std::string::npos) << reply;
    EXPECT_LT(sent, 400u << 20) << "the server stopped reading the bomb";

    const std::string body = "{\"frames\": 2}";
    const std::string small =
        raw(head + "5\r\n" + body.substr(0, 5) + "\r\n" + fmt::format("{:x}", body.size() - 5) + "\r\n" +
            body.substr(5) + "\r\n0\r\n\r\n");
    EXPECT_EQ(statusOf(small), 200) << small;
    EXPECT_EQ(state()["frame"], 2);
    for (const std::string& bad : {std::string("zz\r\n"), std::string("ffffffffffffffffffff\r\n")})
        EXPECT_EQ(statusOf(raw(head + bad)) / 100, 4) << bad;
}

// Idle connections cost the server nothing while it answers others, each is closed after the idle limit,
// and past the cap a new connection closes the idlest one, so a flood never keeps out the page.
TEST_F(ViewServer, AFloodOfIdleConnectionsDoesNotKeepOutThePage) {
    limits_.maxConnections = 50;
    limits_.idle = std::chrono::milliseconds(1500);
    ViewOptions options;
    options.game = smallGame();
    options.fresh = true;
    start(options);
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i)
        idle.push_back(connectRaw());
    const int trickle = connectRaw(); // sends a request a byte at a time, never finishing it
    ASSERT_EQ(::send(trickle, "G", 1, MSG_NOSIGNAL), 1);
    EXPECT_EQ(step({{"frames", 1}}).first, 200) << "answered while 300 connections sit idle";
    EXPECT_EQ(state()["frame"], 1);
    char byte = 0;
    EXPECT_EQ(::recv(trickle, &byte, 1, 0), 0) << "the unfinished request was closed after the idle limit";
    int closed = 0;
    for (int fd : idle) {
        closed += ::recv(fd, &byte, 1, 0) == 0;
        ::close(fd);
    }
    ::close(trickle);
    EXPECT_EQ(closed, 300);
}

} // namespace

namespace {

// The copy of the starting store goes to a folder made new for the session (mode 0700), never to one
// that exists: a symlink planted at the name the viewer once used is left alone with what it points to.
TEST_F(ViewServer, TheStartingCopyGoesToANewPrivateFolderNeverAPlantedOne) {
    const std::filesystem::path tmp = file("tmp/.keep", "x").parent_path();
    file("victim/start.prefs", "precious");
    std::filesystem::create_symlink(dir_ / "victim", tmp / ("casework-view-" + std::to_string(::getpid())));
    ASSERT_EQ(
        run("prefs set examples/demo/game.json --prefs " + (dir_ / "p.prefs").string() + " K 1 --new-key")
            .code,
        0);
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    std::vector<std::filesystem::path> made;
    {
        casework::ViewStore store(dir_ / "p.prefs", false);
        for (const auto& entry : std::filesystem::directory_iterator(tmp))
            if (entry.is_directory() && !entry.is_symlink()) made.push_back(entry.path());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(std::filesystem::status(made[0]).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        EXPECT_TRUE(std::filesystem::exists(made[0] / "start.prefs"));
    }
    if (before) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(casework::test::readAll(dir_ / "victim/start.prefs"), "precious");
    EXPECT_FALSE(std::filesystem::exists(made[0])) << "removed when the session ends";
}

} // namespace
