#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/MyApp.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/NativeHost.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UrlOpener.h"

// The repository's res/settings.json; throws when it cannot be read.
Settings shippedSettings();

// A temporary folder that removes itself.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The engine services of one game launch on a device kind, headless, with the repository's
// resources and a fresh writable folder. The app object is made by `makeApp`.
struct GameWorld {
    explicit GameWorld(engine::Platform platform = engine::Platform::Linux, int screenW = 0,
                       int screenH = 0, std::string language = "en");
    ~GameWorld();

    MyApp& makeApp();
    // One 1/60 s frame, or n of them.
    void frames(int n = 1);
    // A touch-down or -up at a design point, each in a frame of its own; a tap is both.
    void touchDown(engine::Vec2 at);
    void touchUp(engine::Vec2 at);
    void tap(engine::Vec2 at);
    // What the launch has done so far: host calls of one method, sounds played, links opened.
    std::vector<nlohmann::json> hostCalls(const std::string& method) const;
    std::vector<std::string> soundsPlayed() const;
    std::vector<std::string> urlsOpened() const;

    TempDir dir;
    engine::Director director;
    engine::Files files;
    std::unique_ptr<engine::Preferences> prefs;
    engine::NativeHost host;
    std::unique_ptr<engine::Audio> audio;
    engine::Clock clock;
    engine::Random random;
    engine::UrlOpener urls;
    engine::HttpClient http;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MyApp> app;
};
