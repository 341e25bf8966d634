// `casework export web`: the folder it writes holds the page, the runtime it was given and every file of
// the game's folder, and nothing from outside it; each way it cannot export says how to mend it, with
// its exit code. (The exported page playing the demo is tests/view/web.test.mjs, in the CI stage web.)
#include "support/ToolFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using casework::test::readAll;

// Decodes by shifting six bits per character into `bits` and emitting a byte whenever at least
// eight are pending. "TQ==" gives T=19, then 19*64+16=1232 with 12 bits pending; 1232>>4 is 77,
// "M". The four bits left over are dropped at the padding. Input must hold only alphabet
// characters and "=", as nothing here rejects others.
std::string fromBase64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<std::uint32_t>(digits.find(c));
        // `count` is lowered inside the shift, so it is both the shift distance and the number of
        // bits still pending. Bytes already emitted stay in the upper bits, which the mask hides
        // and the unsigned type lets overflow harmlessly.
        if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8) & 0xff);
    }
    return out;
}

class ExportWeb : public casework::test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        casework::test::copyExample("tutorial", dir_ / "game");
        // The export test compares the copied runtime with this exact text, so change both
        // together.
        file("runtime/casework-player.js", "/* the runtime */\n");
    }
    // The arguments are joined into one command line without quoting, so `extra` has to begin with
    // its own space.
    casework::test::ToolRun exportTo(const std::string& out, const std::string& extra = "") {
        return run("export web " + (dir_ / "game/game.json").string() + " " + out + " --runtime " +
                   (dir_ / "runtime").string() + extra);
    }
    // game.js as the page reads it: the object after "window.caseworkGame = ".
    nlohmann::json pack(const fs::path& out) {
        const std::string js = readAll(out / "game.js");
        const std::string prefix = "window.caseworkGame = ";
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(js.rfind(prefix, 0), 0u);
        // The last semicolon ends the object, so semicolons inside the packed strings do not cut
        // it short.
        return nlohmann::json::parse(js.substr(prefix.size(), js.rfind(';') - prefix.size()));
    }
};

TEST_F(ExportWeb, WritesThePageTheRuntimeAndEveryFileOfTheGamesFolder) {
    file("game/.hidden/secret.txt", "not for the page");
    const fs::path out = dir_ / "out";
    const auto r = exportTo(out.string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (out / "index.html").string() + "\n");
    EXPECT_EQ(readAll(out / "casework-player.js"), "/* the runtime */\n");
    const std::string html = readAll(out / "index.html");
    // Plain scripts in this order, each named relative to the page (file:// loads them).
    const std::size_t runtime = html.find("<script src=\"casework-player.js\">"),
                      game = html.find("<script src=\"game.js\">"),
                      transport = html.find("<script src=\"runtime.js\">"),
                      page = html.find("<script src=\"viewer.js\">");
    // npos is the largest size_t, so a missing earlier tag breaks the chain by itself; only the
    // last tag needs its own check.
    EXPECT_TRUE(runtime < game && game < transport && transport < page && page != std::string::npos) << html;
    EXPECT_EQ(html.find("/page/"), std::string::npos);
    const std::string viewer = readAll(out / "viewer.js");
    // Module syntax is a syntax error in a plain script, so neither keyword may start a line.
    EXPECT_EQ(viewer.find("\nimport "), std::string::npos);
    EXPECT_EQ(viewer.find("\nexport "), std::string::npos);
    // The two searches above would also succeed on an empty text; this one needs real content.
    EXPECT_NE(viewer.find("class Painter"), std::string::npos);

    const nlohmann::json p = pack(out);
    EXPECT_EQ(p["manifest"], "game.json");
    EXPECT_EQ(p["storageKey"], "casework:" + p["title"].get<std::string>());
    // Counted from the disk without the hidden folder, so a file missing from the pack or added to
    // it changes the comparison.
    std::size_t onDisk = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "game"))
        if (e.is_regular_file() && e.path().string().find("/.hidden/") == std::string::npos) ++onDisk;
    EXPECT_EQ(p["files"].size(), onDisk);
    EXPECT_FALSE(p["files"].contains(".hidden/secret.txt"));
    for (const char* name : {"game.json", "case.timeline"}) {
        ASSERT_TRUE(p["files"].contains(name)) << name;
        EXPECT_EQ(fromBase64(p["files"][name].get<std::string>()), readAll(dir_ / "game" / name)) << name;
    }
}

TEST_F(ExportWeb, RefusesWhatItCannotExportAndSaysHow) {
    file("outside.json", "{}");
    struct Case {
        const char* what;
        // Called inside the loop, so each case changes the folder just before its own export.
        std::function<std::string()> arrange; // the command's tail (OUT and options)
        int code;
        const char* says;
    } cases[] = {
        {"a link out of the game's folder",
         [&] {
             fs::create_symlink(dir_ / "outside.json", dir_ / "game/linked.json");
             return (dir_ / "out1").string();
         },
         65, "leads outside the game's folder"},
        {"OUT inside the game's folder", [&] { return (dir_ / "game/site").string(); }, 2,
         "inside the game's folder"},
        {"no runtime",
         [&] {
             // Nothing puts the runtime back, so this case has to stay last.
             fs::remove(dir_ / "runtime/casework-player.js");
             return (dir_ / "out3").string();
         },
         66, "scripts/build-web.sh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = exportTo(c.arrange());
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Without this the link would still be there for the next case; removing a path that does
        // not exist is no error.
        fs::remove(dir_ / "game/linked.json");
    }
    // A refused export must not leave its output folder behind.
    EXPECT_FALSE(fs::exists(dir_ / "out1"));
}

} // namespace
