#pragma once
// GitRevision: a game's folder as it was at a git revision, checked out into a private temporary folder, for
// the commands that compare a game with an earlier version of itself (`compat --old REV`, `diff --old REV`).
// git runs with its arguments as a list (no shell), the revision is checked before git sees it, and the
// checkout is `git archive` of that folder alone unpacked under a folder only this process may read; the
// repository, its index and its work tree are never written. The folder goes away with the object.
//
//   std::string error;
//   std::optional<GitRevision> old = GitRevision::checkout("examples/demo/game.json", "v1.2", error);
//   if (old) play(old->manifest());   // <tmp>/examples/demo/game.json as it was in v1.2

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace casework {

class GitRevision {
public:
    /// Checks out the folder of `manifest` (which must be in a git work tree) as it was at `revision`.
    /// Nullopt, with why in `error`, when the revision is not a plain revision name ("v1.2", "HEAD~3",
    /// "main^", a commit id; no leading '-', no spaces or shell characters), names no commit, or the
    /// checkout fails.
    static std::optional<GitRevision> checkout(const std::filesystem::path& manifest,
                                               const std::string& revision, std::string& error);
    /// True when `revision` is a name this class hands to git.
    static bool plainRevision(const std::string& revision);

    ~GitRevision();
    GitRevision(GitRevision&& other) noexcept;
    GitRevision& operator=(GitRevision&&) = delete;
    GitRevision(const GitRevision&) = delete;
    GitRevision& operator=(const GitRevision&) = delete;

    /// The manifest in the checkout.
    const std::filesystem::path& manifest() const { return manifest_; }
    /// The commit the revision named.
    const std::string& commit() const { return commit_; }

private:
    GitRevision() = default;

    std::filesystem::path root_; ///< the temporary folder (empty once moved from)
    std::filesystem::path manifest_;
    std::string commit_;
};

/// The two versions of a game that `compat` and `diff` compare: OLD and NEW named on the command line, or
/// NEW alone with `--old REV` taking OLD from NEW's folder at that revision.
struct GameVersions {
    std::filesystem::path oldManifest, newManifest;
    std::string oldName; ///< how reports name OLD: its path, or "REV (commit)"
    std::optional<GitRevision> checkout;

    /// Reads `games` (one or two manifests) and `revision`; 0, or the exit code after saying why not (2 for
    /// a wrong number of games, 66 for a revision that cannot be checked out).
    int resolve(const std::vector<std::filesystem::path>& games, const std::optional<std::string>& revision);
};

} // namespace casework
