/*
 * Builds a game launch inside the test process, without starting the program. The constructor
 * sizes the director for a device, points the files at the repository's resources and at a
 * temporary folder, and gathers the services into an AppContext, on which makeApp then builds the
 * app. Tests drive it by queueing touches and stepping frames through the director, and read the
 * results back from the recorders. Host, audio and link opener take their frame numbers from the
 * same director, so their records share one time line.
 */
#include "support/GameFixture.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "app/Settings.h"
#include "app/config.h"

namespace fs = std::filesystem;

Settings shippedSettings() {
    std::string error;
    std::optional<Settings> settings = Settings::loadShipped(ISORUN_SOURCE_DIR, &error);
    if (!settings) throw std::runtime_error(error);
    return *settings;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // folders of one process apart: process 4711 gets isorun-test-4711-0, then isorun-test-4711-1.
    path_ = fs::temp_directory_path() /
            ("isorun-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can come round again, so leftovers of an earlier run under the same name are
    // cleared first.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor; a folder that cannot be removed is left behind.
    fs::remove_all(path_, ec);
}

GameWorld::GameWorld(engine::Platform platform, int screenW, int screenH, std::string language)
    : host(platform) {
    std::optional<engine::Size> screen;
    // The width alone decides: at 0 or below, `screen` stays empty and screenH is ignored.
    if (screenW > 0)
        screen = engine::Size(static_cast<float>(screenW), static_cast<float>(screenH));
    engine::Device device = engine::Device::make(platform, screen, language);
    auto design = config::CONFIG_SCREEN_AUTOSCALE_CALLBACK(device.screenWidth, device.screenHeight,
                                                           device.model);
    director.setDesignSize({static_cast<float>(design.width), static_cast<float>(design.height)});
    director.setFrameSize(
        {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)});
    files.setResourceRoot(ISORUN_SOURCE_DIR);
    files.setWritablePath(dir.path().string());
    director.setResourceResolver(
        [this](std::string_view n) { return files.fullPathForFilename(n); });
    director.setClock(&clock);
    clock.set(1767225600);  // 2026-01-01 00:00 UTC
    // Made only now, because its path is built from the writable folder set above.
    prefs = std::make_unique<engine::Preferences>(files.writablePath() + "preferences.json");
    audio = std::make_unique<engine::Audio>(files, false);
    // The frame count is asked for at each call, not fixed here. The lambda holds `this`, so the
    // world must stay where it was built.
    host.setFrameSource([this] { return director.frameCount(); });
    audio->setFrameSource([this] { return director.frameCount(); });
    const Settings settings = shippedSettings();
    host.setPackageName(settings.packageName);
    urls.setFrameSource([this] { return director.frameCount(); });
    // The tests read back what the launch recorded.
    for (auto* recorder :
         {&host.recorder(), &audio->recorder(), &urls.recorder(), &http.recorder()})
        recorder->setKeeping(true);
    // Requests answer within the frame they are polled in, so tests step frames without racing
    // the local servers they talk to.
    director.addEventSource([this] { http.pollUntilIdle(std::chrono::seconds(5)); });
    // Comes last because it dereferences `prefs` and `audio`, which are null until the steps above
    // have made them.
    context = std::make_unique<AppContext>(AppContext{director, files, *prefs, *audio, host, clock,
                                                      random, device, settings, &http, &urls});
}

GameWorld::~GameWorld() {
    director.purge();  // the last scene leaves while the app still exists
    app.reset();
}

MyApp& GameWorld::makeApp() {
    // On a second call the new app is built while the old one still exists; the old one is then
    // destroyed, and references to it from the earlier call become invalid.
    app = std::make_unique<MyApp>(*context);
    return *app;
}

void GameWorld::frames(int n) {
    for (int i = 0; i < n; ++i) {
        director.frame(1.0 / 60);
        // Committing after each frame spares the tests a commit of their own.
        prefs->commit();
    }
}

void GameWorld::touchDown(engine::Vec2 at) {
    director.queueTouch(engine::TouchPhase::Began, at);
    frames(1);
}

void GameWorld::touchUp(engine::Vec2 at) {
    director.queueTouch(engine::TouchPhase::Ended, at);
    frames(1);
}

void GameWorld::tap(engine::Vec2 at) {
    touchDown(at);
    touchUp(at);
}

std::vector<nlohmann::json> GameWorld::hostCalls(const std::string& method) const {
    std::vector<nlohmann::json> out;
    for (auto& line : host.recorder().lines())
        if (line["method"] == method) out.push_back(line);
    return out;
}

std::vector<std::string> GameWorld::soundsPlayed() const {
    std::vector<std::string> files;
    for (auto& line : audio->recorder().lines()) files.push_back(line["file"]);
    return files;
}

std::vector<std::string> GameWorld::urlsOpened() const {
    std::vector<std::string> out;
    for (auto& line : urls.recorder().lines()) out.push_back(line["url"]);
    return out;
}
