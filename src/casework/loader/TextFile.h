#pragma once
// readTextFile: the one way casework reads a file that a game or a command line names. Only a regular file
// is read (never a folder, device, FIFO or socket: /dev/zero would fill memory, a FIFO would block for
// ever), it is opened without blocking, and never more than a size limit is read, even when the file
// grows or reports no size (files under /proc).
//
//   std::string text, error;
//   if (!readTextFile("scenes/level1.json", text, error)) std::cerr << "scenes/level1.json: " << error;

#include <cstddef>
#include <filesystem>
#include <string>

namespace casework {

/// The largest file that the loader and the tool read: 16 MiB (scene, part, asset and manifest files,
/// timelines, expected transcripts).
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

/// Reads the whole of `path` into `text`. False, with `error` saying why ("cannot open the file (No such
/// file or directory)", "not a regular file ...", "larger than the 16 MiB limit ..."), when the path is not
/// a regular file, cannot be read, or holds more than `limit` bytes.
bool readTextFile(const std::filesystem::path& path, std::string& text, std::string& error,
                  std::size_t limit = kMaxFileBytes);

} // namespace casework
