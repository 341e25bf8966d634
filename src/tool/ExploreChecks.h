#pragma once
// ExploreChecks: the invariants a designer states for `casework explore --check TEXT` or `--checks FILE`
// (a check a line; blank lines and lines starting with `#` are skipped). Two forms:
//
//   KEY OP NUMBER                 a stored value, after every write: `affection <= 100`, `LevelTry < 50`
//   never scene A before B        scene A never loads before scene B has: `never scene Level3 before Level2`
//
// KEY is a key of the progress store, or `affection` (ValueLoveScale) or `affection-level`
// (ValueLoveLevel); OP is one of <= < >= > == !=; NUMBER is written as in JSON. A value that is not a number
// breaks no value check. A run stops at the first check it breaks; the explorer reports it with a minimised
// timeline that breaks it again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

struct ExploreCheck {
    std::string text; ///< as written, trimmed: the report's name for it
    // A value check.
    std::string key; ///< the store key (an alias resolved)
    std::string op;  ///< "<=", "<", ">=", ">", "==", "!="
    double bound = 0.0;
    // An order check (key empty).
    std::string scene, before;

    /// Parses `text` against the game's scene names. Nullopt with `error` set when it is no check: the
    /// error names the 1-based column where it went wrong and how a right one reads.
    static std::optional<ExploreCheck> parse(std::string_view text, const std::vector<std::string>& scenes,
                                             std::string& error);
    /// The checks of a file; false with `error` ("FILE:LINE:COL: ...") at the first bad line or when the
    /// file cannot be read.
    static bool read(const std::filesystem::path& file, const std::vector<std::string>& scenes,
                     std::vector<ExploreCheck>& out, std::string& error);
};

/// Watches one run against its checks: told of every store write and scene load, it keeps the first break.
class CheckWatch {
public:
    explicit CheckWatch(const std::vector<ExploreCheck>& checks) : checks_(checks) {}

    /// A write of `value` to `key` (the store's text of it).
    void stored(std::string_view key, std::string_view value);
    /// Scene `name` has loaded.
    void sceneLoaded(std::string_view name);

    bool broken() const { return !brokenCheck_.empty(); }
    const std::string& brokenCheck() const { return brokenCheck_; } ///< the check's text
    const std::string& detail() const { return detail_; } ///< "ValueLoveScale = 120", "Level3 loaded"

private:
    void breaks(const ExploreCheck& check, std::string detail);

    const std::vector<ExploreCheck>& checks_;
    std::vector<std::string> loaded_;
    std::string brokenCheck_, detail_;
};

} // namespace casework
