/*
 * Keeps the store in memory and saves it whole through a background thread. A set changes values_
 * and notes the number of the coming commit for its key; commit() turns everything into one text
 * for the Writer, which holds at most one waiting text. Results come back as outcomes that
 * reportWrites() collects on the owner's thread, where it clears saved keys or logs the failure.
 * The threads share only the Writer's fields, guarded by its mutex, so values_ and the bookkeeping
 * need no lock.
 */
#include "engine/platform/Preferences.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string errnoText() {
    return std::system_category().message(errno);
}

// Moves path to the first free one of "<path><suffix>", "<path><suffix>.1", ..., never
// replacing a file kept there before. The name used, or nothing with errno set.
std::optional<std::string> moveAside(const std::string& path, const std::string& suffix) {
    // Tries the bare suffix, then .1 up to .999: with .damaged and .damaged.1 taken, the file ends
    // as .damaged.2.
    for (int n = 0; n < 1000; ++n) {
        const std::string to = path + suffix + (n ? "." + std::to_string(n) : "");
        // A hard link fails on a taken name where a rename would replace it.
        if (::link(path.c_str(), to.c_str()) == 0) {
            ::unlink(path.c_str());
            return to;
        }
        if (errno == EEXIST) continue;
        // Some storage has no hard links; there a look and a rename must do.
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS &&
            errno != EMLINK)
            return std::nullopt;
        struct stat taken;
        if (::lstat(to.c_str(), &taken) == 0) continue;
        if (::rename(path.c_str(), to.c_str()) == 0) return to;
        return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

}  // namespace

// One thread that writes the newest text it was given; older texts not yet begun are dropped.
struct Preferences::Writer {
    struct Outcome {
        std::uint64_t commit;
        std::string error;  // empty when the write succeeded
    };

    explicit Writer(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}

    ~Writer() {
        {
            // Without the lock the thread could test its wait condition, miss both the change and
            // the notify, and sleep on while join() waits for it.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void submit(std::uint64_t commit, std::string text) {
        {
            std::lock_guard lock(mutex_);
            // On a filled optional, emplace destroys the waiting text first: if commit 5 arrives
            // before 4 was begun, only 5 is written and 4 gets no outcome.
            pending_.emplace(commit, std::move(text));
        }
        wake_.notify_one();
    }

    void waitUntilIdle() {
        std::unique_lock lock(mutex_);
        // Both tests are needed: run() empties pending_ before it writes, so during the write only
        // busy_ shows the work.
        idle_.wait(lock, [&] { return !pending_ && !busy_; });
    }

    // The writes finished since the last call, oldest first.
    std::vector<Outcome> takeOutcomes() {
        std::lock_guard lock(mutex_);
        return std::exchange(outcomes_, {});
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return pending_ || stopping_; });
            // Nothing pending here means stopping_ is set, so a text handed over before
            // destruction is still written first.
            if (!pending_) return;
            auto [commit, text] = std::move(*pending_);
            pending_.reset();
            busy_ = true;
            // Released during the disk write, so that submit() on the owner's thread does not wait
            // for it.
            lock.unlock();
            std::string error;
            const bool ok = Files::writeAtomically(path_, text, &error);
            lock.lock();
            busy_ = false;
            outcomes_.push_back({commit, ok ? std::string() : std::move(error)});
            // A newer text may have arrived during the write; then the next round does the
            // notifying.
            if (!pending_) idle_.notify_all();
        }
    }

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<std::pair<std::uint64_t, std::string>> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    std::vector<Outcome> outcomes_;
    std::thread thread_;  // last: it starts once the rest is ready
};

Preferences::Preferences(std::string filePath) : filePath_(std::move(filePath)) {
    load();
    // Runs before the writer thread exists, so this cleanup cannot overlap a write made by this
    // object.
    Files::removeStaleTemporaries(filePath_);
    writer_ = std::make_unique<Writer>(filePath_);
}

Preferences::~Preferences() {
    finish();
}

// The Writer stays at its heap address, so its running thread, which captured that address, is
// undisturbed. The source is left without a writer, which makes its commit() and finish() do
// nothing.
Preferences::Preferences(Preferences&& other) noexcept = default;

Preferences& Preferences::operator=(Preferences&& other) noexcept {
    if (this != &other) {
        // Must come before the members are replaced: it saves this object's own values to its old
        // file. The self-assignment test above keeps it from stopping the writer that would then
        // be needed.
        finish();
        filePath_ = std::move(other.filePath_);
        values_ = std::move(other.values_);
        dirty_ = other.dirty_;
        unsaved_ = std::move(other.unsaved_);
        nextCommit_ = other.nextCommit_;
        reported_ = std::move(other.reported_);
        writer_ = std::move(other.writer_);
    }
    return *this;
}

// Waiting comes first because it still collects outcomes from the writer; reset() then joins the
// thread. Without a writer, after a move or an earlier call, there is nothing to do.
void Preferences::finish() {
    if (!writer_) return;
    waitUntilWritten();
    writer_.reset();
}

void Preferences::load() {
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined goes on to
    // readWhole(), whose failure is logged.
    const fs::file_status status = fs::status(filePath_, ec);
    if (status.type() == fs::file_type::not_found) return;
    if (status.type() == fs::file_type::directory) {
        Log::error("preferences: " + filePath_ +
                   " is a directory, not a file; started with empty preferences, kept for this "
                   "run only, move the directory away to save them");
        return;
    }
    std::string why;
    const std::optional<std::string> text = Files::readWhole(filePath_, &why);
    if (!text) {
        Log::error("preferences: cannot read " + filePath_ + " (" + why +
                   "); starting empty, check the file's permissions");
        return;
    }
    std::optional<json> parsed = parseJson(*text);
    if (parsed && parsed->is_object()) {
        values_ = std::move(*parsed);
        return;
    }
    // Kept aside rather than overwritten, so that what it held can still be looked at.
    const auto aside = moveAside(filePath_, ".damaged");
    // Read at once, before the message building and logging below can change errno.
    const std::string asideError = errnoText();
    if (aside) {
        Log::error("preferences: " + filePath_ +
                   " is damaged (not a JSON object); kept it aside as " + *aside +
                   " and started with empty preferences");
    } else {
        Log::error("preferences: " + filePath_ +
                   " is damaged (not a JSON object) and could not be kept aside as " + filePath_ +
                   ".damaged (" + asideError +
                   "); started with empty preferences, the next write replaces it");
    }
}

int Preferences::getInteger(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_integer()) return defaultValue;
    // Parsed non-negative integers are held as unsigned, those from setInteger() as signed, so
    // each form has its own range check: a stored 3000000000 gives the default, not a wrapped
    // number.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(value)
                   : defaultValue;
    }
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

bool Preferences::getBool(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_boolean() ? it->get<bool>() : defaultValue;
}

std::string Preferences::getString(const std::string& key, std::string defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

void Preferences::setInteger(const std::string& key, int value) {
    store(key, value);
}
void Preferences::setBool(const std::string& key, bool value) {
    store(key, value);
}
void Preferences::setString(const std::string& key, const std::string& value) {
    store(key, value);
}

void Preferences::store(const std::string& key, json value) {
    values_[key] = std::move(value);
    dirty_ = true;
    // This is the number the next submitted text will carry; setting a key again moves it to that
    // later commit.
    unsaved_[key] = nextCommit_;
}

void Preferences::commit() {
    if (!writer_) return;
    reportWrites();
    if (!dirty_) return;
    // Compact, and invalid UTF-8 in a string must not lose the whole store.
    writer_->submit(nextCommit_++,
                    values_.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
    // Says only that the changes were handed over; whether they reached the disk is tracked in
    // unsaved_.
    dirty_ = false;
}

void Preferences::waitUntilWritten() {
    if (!writer_) return;
    commit();
    writer_->waitUntilIdle();
    reportWrites();
}

void Preferences::reportWrites() {
    for (auto& outcome : writer_->takeOutcomes()) {
        if (outcome.error.empty()) {
            // Each text holds the whole store, so a success at commit 7 clears keys marked 7 or
            // lower, even if the text of 6 was dropped. A key marked 8 was set later and stays.
            std::erase_if(unsaved_,
                          [&](const auto& entry) { return entry.second <= outcome.commit; });
            reported_.clear();
            continue;
        }
        // A store that cannot be written fails the same way every frame: once is enough.
        if (!reported_.insert(outcome.error).second) continue;
        std::string keys;
        for (const auto& [key, commit] : unsaved_)
            keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
        Log::error("preferences: could not save " + (keys.empty() ? "the store" : keys) + ": " +
                   outcome.error +
                   "; the values are kept for this run only, check the data directory");
    }
}

}  // namespace engine
