#pragma once
// GameFolder: a fuzzer's input unpacked into the files of a game, in a scratch folder that each input
// empties and fills again.
//
// An input without a NUL byte is one scene file, "scene.json". Otherwise it is files separated by NUL
// bytes, each "relative/path\n" then its bytes (scripts/fuzz.sh packs the demo this way). A manifest
// "game.json" naming "scene.json" is added when the input has none. Paths are kept to a few plain names,
// so that the harness writes only inside its folder whatever the input says: what leaves the folder is the
// loader's to refuse, through the paths written inside the files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace casework::fuzz {

class GameFolder {
public:
    GameFolder() {
        const char* shm = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        root_ = base / ("casework-fuzz-" + std::to_string(::getpid()));
    }
    ~GameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    /// Writes the files of `input`; returns the manifest's path.
    std::filesystem::path unpack(const std::uint8_t* data, std::size_t size) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        std::filesystem::create_directories(root_);
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        bool manifest = false;
        if (input.find('\0') == std::string_view::npos) {
            write("scene.json", input);
        } else {
            for (std::size_t start = 0; start <= input.size();) {
                const std::size_t end = std::min(input.find('\0', start), input.size());
                const std::string_view piece = input.substr(start, end - start);
                const std::size_t newline = piece.find('\n');
                const std::string name = safeName(piece.substr(0, newline));
                if (!name.empty() && newline != std::string_view::npos) {
                    write(name, piece.substr(newline + 1));
                    manifest = manifest || name == "game.json";
                }
                start = end + 1;
            }
        }
        if (!manifest) write("game.json", R"({"name": "Fuzz", "scenes": ["scene.json"]})");
        return root_ / "game.json";
    }

private:
    // At most three levels of names of letters, digits, '-', '_' and '.', none of them "." or "..";
    // empty when `path` is anything else.
    static std::string safeName(std::string_view path) {
        std::string out;
        std::size_t levels = 0, part = 0;
        for (const char c : path) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '_' || c == '.';
            if (c == '/') {
                if (part == 0 || ++levels == 3) return {};
                part = 0;
            } else if (!plain) {
                return {};
            } else {
                ++part;
            }
            out += c;
        }
        if (part == 0 || out.size() > 64) return {};
        for (std::size_t at = 0; at <= out.size();) {
            const std::size_t slash = std::min(out.find('/', at), out.size());
            const std::string_view name(out.data() + at, slash - at);
            if (name == "." || name == "..") return {};
            at = slash + 1;
        }
        return out;
    }

    void write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path path = root_ / name;
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path root_;
};

} // namespace casework::fuzz
