#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Finds resources through search paths and owns the app's writable directory.
class Files {
  public:
    // Relative search paths resolve against the root; until one is set, the current directory.
    void setResourceRoot(std::string dir);
    const std::string& resourceRoot() const { return root_; }

    // Appended in order, with a trailing '/'; a path already present is ignored.
    void addSearchPath(std::string path);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // An existing absolute path as it is; otherwise the first search path holding the file,
    // then the writable directory, then the root itself. "" when the file is nowhere.
    std::string fullPathForFilename(std::string_view name) const;
    bool isFileExist(std::string_view name) const { return !fullPathForFilename(name).empty(); }

    // The whole file at a full path; nothing when it cannot be opened or read (a folder opens
    // but fails at reading), with the system's reason in *why when given. Plain reads, since a
    // stream throws on a read error. Safe to call from any thread.
    static std::optional<std::string> readWhole(const std::string& path,
                                                std::string* why = nullptr);
    // Whole-file reads by the same lookup; nothing when the file is missing or unreadable.
    std::optional<std::string> readText(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> readBytes(std::string_view name) const;

    // Whole-file writes to a full path, atomically: a crash leaves the old file or the new one.
    // A failure is logged and leaves any old file as it was.
    [[nodiscard]] bool writeText(const std::string& path, std::string_view text) const;
    [[nodiscard]] bool writeBytes(const std::string& path,
                                  const std::vector<std::uint8_t>& bytes) const;

    // Writes a temporary file of this write's own beside path ("<path>.tmp.<pid>.<n>"), flushes
    // it to disk, renames it over path and syncs the directory, so that writers in several
    // threads or processes never touch each other's temporaries. Safe to call from any thread.
    // On failure fills *error (when given) with what went wrong; the text names the stage and
    // the cause but not the temporary, so one fault always reads the same.
    [[nodiscard]] static bool writeAtomically(const std::string& path, std::string_view data,
                                              std::string* error = nullptr);
    // Removes the temporaries that writeAtomically left beside path in processes that were
    // killed while writing (their process no longer runs). Returns how many went.
    static int removeStaleTemporaries(const std::string& path);

    // Ends with '/'; the directory is created when first asked for. Asking before one was set
    // throws engine::Error.
    const std::string& writablePath() const;
    void setWritablePath(std::string dir);
    // SDL's per-user preference directory for the app of that name (SDL makes it), else a
    // folder of that name in the temporary directory.
    static std::string defaultWritablePath(const std::string& appName);

  private:
    std::string resolve(std::string_view dir) const;

    std::string root_;
    std::vector<std::string> searchPaths_;
    mutable std::string writable_;
    mutable bool writableReady_ = false;
};

}  // namespace engine
