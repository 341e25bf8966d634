// `casework export web GAME OUT`: the game as a static folder that plays in a browser with no server of
// ours (docs/web.md): the viewer's page in player mode, the WebAssembly player runtime, and the game's
// files packed into a script. Everything loads by plain <script> and <link> tags, which a browser allows
// for a page opened from disk (file://), where it refuses to fetch a .wasm or an ES module.
#include "casework/loader/Game.h"
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/Player.h"
#include "tool/ViewCommand.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace casework {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRuntimeFile = "casework-player.js";

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool inside(const fs::path& file, const fs::path& root) {
    const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end();
}

// Every file of the game's folder, by its path from there ('/' separated): hidden names (".git", a
// store's journal) are left out; a link whose file is outside the folder is refused, since the exported
// folder would then hold a file that the game's author never put in it. False after reporting.
bool packFolder(const fs::path& root, nlohmann::json& files) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.filename().string().starts_with('.')) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        const fs::path real = fs::weakly_canonical(path, ec);
        if (ec || !inside(real, root)) {
            std::fprintf(stderr,
                         "casework: %s leads outside the game's folder (%s), so it is not exported: copy the "
                         "file into the folder, or remove the link\n",
                         path.string().c_str(), root.string().c_str());
            return false;
        }
        if (!fs::is_regular_file(real, ec)) continue; // a folder (walked into) or no file at all
        const std::optional<std::string> bytes = readFile(real);
        if (!bytes) {
            std::fprintf(stderr, "casework: cannot read %s\n", path.string().c_str());
            return false;
        }
        files[fs::relative(path, root).generic_string()] = base64(*bytes);
    }
    if (ec)
        std::fprintf(stderr, "casework: cannot read the folder %s: %s\n", root.string().c_str(),
                     ec.message().c_str());
    return !ec;
}

std::string pageFile(std::string_view name) {
    return std::string(viewerPageFile(name));
}

// The page's modules as one classic script: their imports go (every name is then in the one scope) and
// so do their export keywords; the whole runs in an async function, since main.js awaits the runtime.
std::string pageScript() {
    std::string out = "// The viewer's page (richtext.js, draw.js, main.js) as one script.\n(async () => {\n";
    for (const char* name : {"richtext.js", "draw.js", "main.js"}) {
        std::istringstream in(pageFile(name));
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("import ")) continue;
            if (line.starts_with("export ")) line.erase(0, 7);
            out += line + '\n';
        }
    }
    return out + "})();\n";
}

// The page's index.html with its files named relative to itself and the scripts in their order.
std::optional<std::string> indexHtml() {
    std::string html = pageFile("index.html");
    const std::pair<std::string_view, std::string_view> edits[] = {
        {"href=\"/page/viewer.css\"", "href=\"viewer.css\""},
        {"href=\"/page/favicon.svg\"", "href=\"favicon.svg\""},
        {"<script type=\"module\" src=\"/page/main.js\"></script>",
         "<script src=\"casework-player.js\"></script>\n<script src=\"game.js\"></script>\n"
         "<script src=\"runtime.js\"></script>\n<script src=\"viewer.js\"></script>"},
    };
    for (const auto& [from, to] : edits) {
        const std::size_t at = html.find(from);
        if (at == std::string::npos) return std::nullopt;
        html.replace(at, from.size(), to);
    }
    return html;
}

// Where the runtime is looked for: --runtime, else web/ beside the executable (where an installation puts
// it), else build-web/ beside the executable's folder (where scripts/build-web.sh leaves it by default).
std::vector<fs::path> runtimePlaces(const std::optional<fs::path>& given) {
    if (given) return {*given};
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return {exe.parent_path() / "web", exe.parent_path().parent_path() / "build-web"};
}

class ExportCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand("export", "Write GAME in another form (see docs/web.md).");
        cmd->require_subcommand(1);
        CLI::App* web = cmd->add_subcommand(
            "web", "Write a static folder that plays GAME in a web browser: open OUT/index.html, or put the "
                   "folder on any static host (docs/web.md).");
        web->add_option("GAME", game_, "the game's manifest")->required();
        web->add_option("OUT", out_,
                        "the folder to write (made when missing; must be outside the game's folder)")
            ->required();
        web->add_option("--runtime", runtime_,
                        "the folder of the WebAssembly player runtime (casework-player.js, made by "
                        "scripts/build-web.sh); default: web/ beside this executable, then ../build-web/");
        web->footer("Exit codes: 0 written; 2 OUT inside the game's folder; 65 the game has errors, or a "
                    "file of its folder leads outside it; 66 the manifest or the runtime cannot be read; 74 "
                    "OUT cannot be written.");
        return cmd;
    }

    int run() override {
        int code = exit_code::kDone;
        std::unique_ptr<Game> game = openGame(game_, code);
        if (!game) return code;
        std::error_code ec;
        const fs::path root = fs::canonical(fs::absolute(game_).parent_path(), ec);
        const fs::path out = fs::weakly_canonical(fs::absolute(out_), ec);
        if (inside(out, root)) {
            std::fprintf(stderr,
                         "casework: OUT (%s) is inside the game's folder, which it would then pack; "
                         "write it elsewhere\n",
                         out_.string().c_str());
            return exit_code::kUsage;
        }
        std::optional<std::string> runtime;
        std::string looked;
        for (const fs::path& place : runtimePlaces(runtime_)) {
            looked += (looked.empty() ? "" : ", ") + (place / kRuntimeFile).string();
            if ((runtime = readFile(place / kRuntimeFile))) break;
        }
        if (!runtime) {
            std::fprintf(stderr,
                         "casework: the web player runtime is missing (looked for %s): build it with "
                         "scripts/build-web.sh (emscripten: scripts/setup.sh --web), then pass --runtime "
                         "build-web\n",
                         looked.c_str());
            return exit_code::kCannotOpen;
        }
        nlohmann::json files = nlohmann::json::object();
        if (!packFolder(root, files)) return exit_code::kBadData;
        const nlohmann::json pack = {
            {"title", game->name()},
            {"manifest",
             fs::relative(fs::absolute(game_), fs::absolute(game_).parent_path()).generic_string()},
            {"storageKey", "casework:" + game->name()},
            {"files", std::move(files)}};
        const std::optional<std::string> html = indexHtml();
        if (!html) {
            std::fprintf(stderr, "casework: this tool's page has no place for the runtime's scripts\n");
            return exit_code::kIoError;
        }
        const std::pair<const char*, std::string> written[] = {
            {"index.html", *html},
            {"viewer.js", pageScript()},
            {"runtime.js", pageFile("runtime.js")},
            {"viewer.css", pageFile("viewer.css")},
            {"favicon.svg", pageFile("favicon.svg")},
            {"game.js", "window.caseworkGame = " + pack.dump() + ";\n"},
            {kRuntimeFile, std::move(*runtime)},
        };
        fs::create_directories(out_, ec);
        for (const auto& [name, bytes] : written) {
            if (!writeFile(out_ / name, bytes)) {
                std::fprintf(stderr, "casework: cannot write %s\n", (out_ / name).string().c_str());
                return exit_code::kIoError;
            }
        }
        std::printf("%s\n", (out_ / "index.html").string().c_str());
        return exit_code::kDone;
    }

private:
    fs::path game_;
    fs::path out_;
    std::optional<fs::path> runtime_;
};

const CommandRegistration kExport{kOrderExport, "export",
                                  [] { return std::unique_ptr<Command>(new ExportCommand); }};

} // namespace

} // namespace casework
