/*
 * Copies a game's folder as it stood at a git commit into a temporary folder, and settles the old
 * and new manifest a command works on. GameVersions::resolve takes either two manifests or one
 * plus a revision; for a revision it calls GitRevision::checkout, which checks the name, has git
 * resolve it to a commit, then archives and unpacks that commit's folder. A GitRevision owns its
 * temporary folder and deletes it when destroyed, so the old manifest's path is good only while
 * that object lives. External programs run through runProgram, which appends to the strings it is
 * given, so callers clear them between runs.
 */
#include "tool/GitRevision.h"

#include "tool/ExitCode.h"

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace casework {
namespace {

// Runs `program` with `args` (no shell; found on PATH), its stdout captured into `out` and its stderr into
// `err`. True when it ran and exited with 0.
bool runProgram(const std::vector<std::string>& args, std::string& out, std::string& err) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return false;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }
    // These actions run in the child, in this order, before the program starts.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
    // The pointers refer to the strings in args, which must stay unchanged until the spawn
    // returns; the list has to end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends before draining: while it held one, read would never
    // report the end of the output. After a failed spawn this also makes both drains end at once.
    close(outPipe[1]);
    close(errPipe[1]);
    // Two pipes read in turn could block each other: git writes little to stderr, so it is read after
    // stdout has closed (a stderr past the pipe's 64 KiB would stall a git that has failed anyway).
    auto drain = [](int fd, std::string& into) {
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0) break;
            into.append(buffer, static_cast<std::size_t>(n));
        }
        close(fd);
    };
    drain(outPipe[0], out);
    drain(errPipe[0], err);
    // No child exists here, so pid must not be waited for.
    if (spawned != 0) {
        err = "cannot run " + args[0];
        return false;
    }
    int status = 0;
    // Waiting comes after draining, since a child blocked on a full pipe would never exit.
    if (waitpid(pid, &status, 0) != pid) return false;
    // A program ended by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

} // namespace

// Keeps the name a single revision that git cannot read as an option. Dots are allowed singly, so
// ranges need their own test: "v1.2~3" passes, "a..b" and "-x" do not.
bool GitRevision::plainRevision(const std::string& revision) {
    if (revision.empty() || revision.size() > 200 || revision.front() == '-') return false;
    if (revision.find("..") != std::string::npos || revision.find("@{") != std::string::npos) return false;
    for (const char c : revision) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-' || c == '/' || c == '~' || c == '^';
        if (!plain) return false;
    }
    return true;
}

std::optional<GitRevision> GitRevision::checkout(const std::filesystem::path& manifest,
                                                 const std::string& revision, std::string& error) {
    if (!plainRevision(revision)) {
        error =
            "\"" + revision +
            "\" is not a revision name (a tag, a branch, a commit id, with ~N or ^; no spaces, no leading "
            "'-')";
        return std::nullopt;
    }
    std::error_code fsError;
    const std::filesystem::path absolute = std::filesystem::absolute(manifest, fsError);
    const std::string folder = absolute.parent_path().string();
    std::string out, err;
    if (!runProgram({"git", "-C", folder, "rev-parse", "--show-toplevel", "--show-prefix"}, out, err)) {
        error = "the game's folder is not in a git work tree: " + firstLine(err);
        return std::nullopt;
    }
    // The archive is made from the top of the work tree: git limits one made below it to that folder.
    const std::string top = firstLine(out);
    // git prints the top folder, then the game's folder relative to it: "/w/repo\ngames/a/\n"
    // gives top "/w/repo" (7 characters) and, from position 8, prefix "games/a/". For a game at
    // the top the second line is empty, and so is prefix.
    const std::string prefix = firstLine(out.substr(top.size() + 1));
    out.clear();
    err.clear();
    // The ^{commit} suffix makes an annotated tag resolve to its commit and refuses names of other
    // objects, such as files.
    if (!runProgram({"git", "-C", folder, "rev-parse", "--verify", "--quiet", "--end-of-options",
                     revision + "^{commit}"},
                    out, err)) {
        error = "the revision \"" + revision + "\" names no commit of " + folder;
        return std::nullopt;
    }
    GitRevision result;
    result.commit_ = firstLine(out);
    std::filesystem::path temporary = std::filesystem::temp_directory_path(fsError);
    if (fsError) temporary = "/tmp";
    std::string pattern = (temporary / "casework-old-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder's name.
    if (!mkdtemp(pattern.data())) { // made readable by this user only (0700)
        error = "cannot make a temporary folder";
        return std::nullopt;
    }
    // From here result owns the folder: each failing return below deletes it through the
    // destructor.
    result.root_ = pattern;
    const std::string archive = (result.root_ / "revision.tar").string();
    const std::filesystem::path game = result.root_ / "game";
    // COMMIT:games/a/ names just that folder's tree, so the archive's paths start at the game's
    // folder and the manifest lands directly in game.
    const std::string tree = prefix.empty() ? result.commit_ : result.commit_ + ":" + prefix;
    out.clear();
    err.clear();
    bool unpacked = std::filesystem::create_directory(game, fsError) &&
                    runProgram({"git", "-C", top, "archive", "--format=tar", "-o", archive, tree}, out, err);
    if (unpacked) {
        err.clear();
        unpacked = runProgram(
            {"tar", "-x", "--no-same-owner", "--no-same-permissions", "-f", archive, "-C", game.string()},
            out, err);
    }
    if (!unpacked) {
        error = "cannot check out " + revision + ": " + firstLine(err);
        return std::nullopt;
    }
    // A failure here is ignored; the archive would go with the whole folder later.
    std::filesystem::remove(archive, fsError);
    result.manifest_ = game / absolute.filename();
    if (!std::filesystem::is_regular_file(result.manifest_, fsError)) {
        error = "the revision \"" + revision + "\" has no " + prefix + absolute.filename().string();
        return std::nullopt;
    }
    return result;
}

// An empty root_ means there is nothing to delete. The error_code form keeps a failed removal from
// throwing out of the destructor.
GitRevision::~GitRevision() {
    std::error_code error;
    if (!root_.empty()) std::filesystem::remove_all(root_, error);
}

GitRevision::GitRevision(GitRevision&& other) noexcept
    : root_(std::move(other.root_)), manifest_(std::move(other.manifest_)),
      commit_(std::move(other.commit_)) {
    // A moved-from path has no guaranteed value; left set, it would let the source's destructor
    // delete the folder the new object now uses.
    other.root_.clear();
}

int GameVersions::resolve(const std::vector<std::filesystem::path>& games,
                          const std::optional<std::string>& revision) {
    // One manifest with a revision, two without; past this test games is not empty, so front and
    // back are valid.
    if (games.size() != (revision ? 1u : 2u)) {
        std::fprintf(stderr, revision ? "casework: with --old REV, give only NEW_GAME\n"
                                      : "casework: give OLD_GAME and NEW_GAME (or NEW_GAME and --old REV)\n");
        return exit_code::kUsage;
    }
    newManifest = games.back();
    if (!revision) {
        oldManifest = games.front();
        oldName = oldManifest.string();
        return exit_code::kDone;
    }
    std::string error;
    std::optional<GitRevision> taken = GitRevision::checkout(newManifest, *revision, error);
    if (!taken) {
        std::fprintf(stderr, "casework: --old %s\n", error.c_str());
        return exit_code::kCannotOpen;
    }
    // The checkout moves into the member so that its folder outlives this call; oldManifest points
    // inside it.
    checkout.emplace(std::move(*taken));
    oldManifest = checkout->manifest();
    // Shows the name as given with the first 12 characters of the commit, as in "v1.2
    // (0123456789ab)".
    oldName = *revision + " (" + checkout->commit().substr(0, 12) + ")";
    return exit_code::kDone;
}

} // namespace casework
