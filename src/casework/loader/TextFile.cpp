/*
 * Reads a regular file into a string under a byte limit and describes a refusal in a message.
 * readTextFile opens the path first and then examines the descriptor, so that kind, size and
 * contents belong to one and the same file even if the path is replaced meanwhile. FileDescriptor
 * closes it on every way out.
 */
#include "casework/loader/TextFile.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace casework {
namespace {

// Sole owner of the descriptor: a copy would close the same number twice. A failed open leaves a
// negative value, which is not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Shifting by 20 turns bytes into whole MiB, rounding down: 16777216 gives 16.
std::string tooLarge(std::size_t limit) {
    return fmt::format("the file is larger than the {} MiB limit for a file that casework reads",
                       limit >> 20);
}

// Expects a mode that S_ISREG has already refused.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "a special file";
}

} // namespace

bool readTextFile(const std::filesystem::path& path, std::string& text, std::string& error,
                  std::size_t limit) {
    // O_NONBLOCK: opening a FIFO without a writer must not wait; it is refused below.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = fmt::format("cannot open the file ({})", std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = fmt::format("cannot read the file ({})", std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = fmt::format("not a regular file but {} (casework reads only regular files)",
                            kindOf(info.st_mode));
        return false;
    }
    // Refuses before reading anything; a file of exactly the limit passes.
    if (info.st_size > 0 && static_cast<std::size_t>(info.st_size) > limit) {
        error = tooLarge(limit);
        return false;
    }
    // Failures above leave the caller's text as it was, while a later one leaves what had been
    // read so far.
    text.clear();
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        // A signal interrupted the call before any data arrived, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = fmt::format("cannot read the file ({})", std::strerror(errno));
            return false;
        }
        if (n == 0) return true;
        // The size seen by fstat may be stale (a growing file) or zero (/proc): the limit holds regardless.
        if (text.size() + static_cast<std::size_t>(n) > limit) {
            error = tooLarge(limit);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace casework
