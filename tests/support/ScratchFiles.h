#pragma once
// Files a test reads, and copies of the example games that a test edits to plant a fault, as a writer
// would edit them. Header-only: CASEWORK_SOURCE_DIR is a definition of each test program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace casework::test {

/// The bytes of the file `p` (empty when it cannot be read).
inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Copies the example game `example` (a folder of examples/: "demo", "tutorial") to the folder `to`, which
/// must not exist yet; returns the copy's manifest.
inline std::filesystem::path copyExample(const std::string& example, const std::filesystem::path& to) {
    std::filesystem::copy(std::filesystem::path(CASEWORK_SOURCE_DIR) / "examples" / example, to,
                          std::filesystem::copy_options::recursive);
    return to / "game.json";
}

/// Replaces the first `from` in the file `path` by `to`; the test fails when the file holds no `from`.
inline void replaceInFile(const std::filesystem::path& path, const std::string& from, const std::string& to) {
    std::string text = readAll(path);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << path << ": no " << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace casework::test
