#pragma once
// OutputFile: a file the tool writes (the analytics events, a terminal session's transcript), closed on every
// path out of a run. Writes can fail late (a full disk shows at flush or close), so the owner closes it with
// close() and checks the result; the destructor only closes what an early return left open.

#include <cstdio>
#include <filesystem>

namespace casework {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() {
        if (file_) std::fclose(file_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Opens `path` for appending; false when it cannot be opened.
    bool openForAppend(const std::filesystem::path& path) {
        file_ = std::fopen(path.c_str(), "a");
        return file_ != nullptr;
    }
    /// Opens `path` for writing from its start (emptied first); false when it cannot be opened.
    bool openForWrite(const std::filesystem::path& path) {
        file_ = std::fopen(path.c_str(), "w");
        return file_ != nullptr;
    }
    /// The open file, or null.
    std::FILE* get() const { return file_; }
    /// Flushes and closes; false when anything written could not be stored. True when nothing was open.
    bool close() {
        if (!file_) return true;
        const bool ok = std::ferror(file_) == 0 && std::fflush(file_) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok && closed;
    }

private:
    std::FILE* file_ = nullptr;
};

} // namespace casework
