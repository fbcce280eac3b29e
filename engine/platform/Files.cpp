/*
 * Turns short resource names into full paths and does whole-file reads and writes with POSIX
 * calls. Reads by name go through fullPathForFilename and then readWhole, while writes take a full
 * path and go through writeAtomically, which puts a complete temporary in place by rename. The
 * static functions touch no member, whereas lookups share the root, the search paths and the
 * writable directory. removeStaleTemporaries depends on the exact name pattern that
 * writeAtomically builds, so the two must change together.
 */
#include "engine/platform/Files.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/base/Error.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Empty text stays empty: for writable_ that means unset, and a lone "/" would name the filesystem
// root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The error_code overloads report failure as false where the others throw, so a folder that may
// not be entered counts as holding no file.
bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

bool writeAll(int fd, std::string_view data) {
    // write may accept only part: of 10 bytes with 4 taken, the next turn offers the other 6. An
    // EINTR means nothing was written yet, so the same bytes are tried again.
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Thread-safe, unlike strerror: writes run off the frame thread.
std::string errnoText() {
    return std::system_category().message(errno);
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// What follows a file's name in the temporaries written beside it.
constexpr const char* kTemporaryMark = ".tmp.";

// A bare "save.json" has an empty parent path, which cannot be opened, so "." stands for it.
fs::path parentOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

void Files::setResourceRoot(std::string dir) {
    root_ = std::move(dir);
}

void Files::addSearchPath(std::string path) {
    path = withSlash(std::move(path));
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) == searchPaths_.end()) {
        searchPaths_.push_back(std::move(path));
    }
}

std::string Files::resolve(std::string_view dir) const {
    fs::path path(dir);
    if (path.is_absolute()) return std::string(dir);
    // Joining an empty dir yields the base itself, which is how fullPathForFilename searches the
    // root with lookIn("").
    fs::path base = root_.empty() ? fs::current_path() : fs::path(root_);
    return (base / path).string();
}

std::string Files::fullPathForFilename(std::string_view name) const {
    if (name.empty()) return "";
    if (fs::path(name).is_absolute()) return isFile(name) ? std::string(name) : "";

    auto lookIn = [&](const std::string& dir) -> std::string {
        // Normalising by text makes "a/../hit.wav" and "hit.wav" one path; Audio::playEffect uses
        // the result as its cache key.
        const fs::path candidate = fs::path(resolve(dir)) / name;
        return isFile(candidate) ? candidate.lexically_normal().string() : "";
    };
    for (const auto& dir : searchPaths_) {
        if (auto found = lookIn(dir); !found.empty()) return found;
    }
    // Looking up creates nothing: an unset writable directory is not asked for here.
    if (!writable_.empty()) {
        if (auto found = lookIn(writable_); !found.empty()) return found;
    }
    return lookIn("");
}

std::optional<std::string> Files::readWhole(const std::string& path, std::string* why) {
    auto fail = [&]() -> std::optional<std::string> {
        if (why) *why = errnoText();
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail();
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may overwrite errno, so the read's error is kept and put back for fail to
            // describe.
            const int error = errno;
            ::close(fd);
            errno = error;
            return fail();
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

std::optional<std::string> Files::readText(std::string_view name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole(path);
}

std::optional<std::vector<std::uint8_t>> Files::readBytes(std::string_view name) const {
    const std::optional<std::string> text = readText(name);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

bool Files::writeAtomically(const std::string& path, std::string_view data, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (path.empty()) return fail("no file name given");
    // The pid separates processes and the counter separates writes within one, across threads;
    // O_EXCL then turns a leftover of the same name into an error rather than a shared file.
    static std::atomic<unsigned long> serial{0};
    const std::string temp = path + kTemporaryMark + std::to_string(::getpid()) + "." +
                             std::to_string(serial.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create a temporary file beside " + path + ": " + errnoText());
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file. The error text is taken before close can change errno; close is checked
    // too, as some filesystems report a failed write only there.
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const std::string writeError = written ? "" : errnoText();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const std::string why = written ? errnoText() : writeError;
        ::unlink(temp.c_str());
        return fail("cannot write a temporary file beside " + path + ": " + why);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = errnoText();
        ::unlink(temp.c_str());
        return fail("cannot replace " + path + ": " + why);
    }
    // The rename itself reaches the disk only with the directory.
    const int dirFd = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the directory is not reported, since path already holds the new data.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Only ESRCH from kill proves the process gone; EPERM means it runs under another user, so its
// file stays. A directory that cannot be listed ends the loop through ec and gives the count so
// far.
int Files::removeStaleTemporaries(const std::string& path) {
    if (path.empty()) return 0;
    const std::string prefix = fs::path(path).filename().string() + kTemporaryMark;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(parentOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // "<pid>.<n>" after the prefix; any other name is not ours to remove.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const auto dot = rest.find('.');
        pid_t pid = 0;
        if (dot == std::string_view::npos || !allDigits(rest.substr(dot + 1))) continue;
        // With path "save.json", the name "save.json.tmp.4312.7" leaves "4312.7" here, so dot is 4
        // and pid becomes 4312. Stopping short of the dot, as in "43x.7", or overflowing pid_t
        // rejects the name.
        const auto [parsedTo, parseError] = std::from_chars(rest.data(), rest.data() + dot, pid);
        if (parseError != std::errc() || parsedTo != rest.data() + dot) continue;
        // kill treats 0 and negative numbers as process groups, and our own pid may belong to a
        // write under way on another thread.
        if (pid <= 0 || pid == ::getpid()) continue;
        // A process that still runs may be writing it right now.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

bool Files::writeText(const std::string& path, std::string_view text) const {
    std::string error;
    if (writeAtomically(path, text, &error)) return true;
    Log::error("files: " + error + "; check that the directory exists and is writable");
    return false;
}

bool Files::writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) const {
    return writeText(path,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

const std::string& Files::writablePath() const {
    if (!writableReady_) {
        if (writable_.empty())
            throw Error("files: no writable directory is set; call setWritablePath first");
        std::error_code ec;
        fs::create_directories(writable_, ec);
        if (ec) {
            Log::error("files: cannot create the writable directory " + writable_ + ": " +
                       ec.message() + "; name another with --data-dir");
        }
        // Set even after a failed creation, so the error is logged once per setWritablePath rather
        // than at each call.
        writableReady_ = true;
    }
    return writable_;
}

void Files::setWritablePath(std::string dir) {
    writable_ = withSlash(std::move(dir));
    writableReady_ = false;
}

std::string Files::defaultWritablePath(const std::string& appName) {
    if (char* pref = SDL_GetPrefPath(appName.c_str(), appName.c_str())) {
        std::string path = withSlash(pref);
        SDL_free(pref);
        return path;
    }
    std::error_code ec;
    const fs::path fallback = fs::temp_directory_path(ec) / appName;
    Log::error(std::string("files: no per-user data directory (") + SDL_GetError() + "); using " +
               fallback.string() + "; set HOME or pass --data-dir");
    return withSlash(fallback.string());
}

}  // namespace engine
