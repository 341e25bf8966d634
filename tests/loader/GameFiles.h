#pragma once
// Writes a small game (manifest and scene files) into a fresh temporary folder for one test.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace casework::test {

class GameFiles {
public:
    using Files = std::map<std::string, std::string>;
    /// `files`: path relative to the folder -> content. A "game.json" naming the given scenes is added
    /// unless one is given.
    explicit GameFiles(const Files& files, const std::string& scenes = "\"scene.json\"") {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("casework-loader-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (!files.count("game.json")) write("game.json", "{\"name\": \"T\", \"scenes\": [" + scenes + "]}");
        for (const auto& [path, text] : files)
            write(path, text);
    }
    ~GameFiles() { std::filesystem::remove_all(dir_); }
    std::filesystem::path manifest() const { return dir_ / "game.json"; }
    void write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((dir_ / path).parent_path());
        std::ofstream(dir_ / path) << text;
    }

private:
    std::filesystem::path dir_;
};

} // namespace casework::test
