#include "engine/platform/Files.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

template <typename Container>
std::optional<Container> readWhole(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Container data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return data;
}

bool writeAll(int fd, std::string_view data) {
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

std::string errnoText() {
    return std::strerror(errno);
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
    fs::path base = root_.empty() ? fs::current_path() : fs::path(root_);
    return (base / path).string();
}

std::string Files::fullPathForFilename(std::string_view name) const {
    if (name.empty()) return "";
    if (fs::path(name).is_absolute()) return isFile(name) ? std::string(name) : "";

    auto lookIn = [&](const std::string& dir) -> std::string {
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

std::optional<std::string> Files::readText(std::string_view name) const {
    return readWhole<std::string>(fullPathForFilename(name));
}

std::optional<std::vector<std::uint8_t>> Files::readBytes(std::string_view name) const {
    return readWhole<std::vector<std::uint8_t>>(fullPathForFilename(name));
}

bool Files::writeAtomically(const std::string& path, std::string_view data, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (path.empty()) return fail("no file name given");
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temp + ": " + errnoText());
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const std::string writeError = written ? "" : errnoText();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return fail("cannot write " + temp + ": " + (written ? errnoText() : writeError));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = errnoText();
        ::unlink(temp.c_str());
        return fail("cannot replace " + path + ": " + why);
    }
    // The rename itself reaches the disk only with the directory.
    const fs::path parent = fs::path(path).parent_path();
    const fs::path dir = parent.empty() ? fs::path(".") : parent;
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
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
        if (writable_.empty()) writable_ = defaultWritablePath();
        writable_ = withSlash(writable_);
        std::error_code ec;
        fs::create_directories(writable_, ec);
        if (ec) {
            Log::error("files: cannot create the writable directory " + writable_ + ": " +
                       ec.message() + "; name another with --data-dir");
        }
        writableReady_ = true;
    }
    return writable_;
}

void Files::setWritablePath(std::string dir) {
    writable_ = withSlash(std::move(dir));
    writableReady_ = false;
}

std::string Files::defaultWritablePath() {
    if (char* pref = SDL_GetPrefPath("isorun", "isorun")) {
        std::string path = withSlash(pref);
        SDL_free(pref);
        return path;
    }
    std::error_code ec;
    const fs::path fallback = fs::temp_directory_path(ec) / "isorun";
    Log::error(std::string("files: no per-user data directory (") + SDL_GetError() + "); using " +
               fallback.string() + "; set HOME or pass --data-dir");
    return withSlash(fallback.string());
}

}  // namespace engine
