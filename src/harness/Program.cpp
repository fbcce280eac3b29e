#include "harness/Program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/config.h"
#include "engine/base/LeakCheck.h"
#include "engine/base/Log.h"
#include "engine/core/Guard.h"
#include "engine/scene/Scene.h"
#include "harness/ErrorHook.h"
#include "harness/Script.h"

namespace fs = std::filesystem;

namespace {

constexpr double kHeadlessFrame = 1.0 / 60;

int badInput(const std::string& message) {
    std::fprintf(stderr, "isorun: %s\n", message.c_str());
    return 2;
}

bool hasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The game's resources: the current folder when it holds them (./play runs from the
// repository), else the source tree the program was built from.
std::string resourceRoot() {
    if (fs::is_directory("res")) return fs::current_path().string();
    return ISORUN_SOURCE_DIR;
}

}  // namespace

int Program::run() {
    if (int status = setUp()) return status;
    if (int status = startApp()) return status;
    runFrames();
    return 0;
}

int Program::setUp() {
    setUpOutput();
    if (int status = loadScript()) return status;
    if (int status = checkHowItRuns()) return status;
    if (int status = openRecordFolder()) return status;
    if (int status = setUpFiles()) return status;
    if (int status = loadSettings()) return status;
    setUpDirector();
    if (int status = setUpServices()) return status;
    setUpPreferences();
    if (int status = openDisplay()) return status;
    setUpContext();
    return 0;
}

void Program::setUpOutput() {
    engine::setErrorHandler(errorHook);
    engine::Log::setEcho(engine::LogLevel::Info, options_.verbose);
    engine::Log::setEcho(engine::LogLevel::Plain, options_.verbose);
}

int Program::loadScript() {
    if (!options_.scriptFile) return 0;
    std::string why;
    auto text = engine::Files::readWhole(*options_.scriptFile, &why);
    if (!text) return badInput("cannot read script file " + *options_.scriptFile + ": " + why);
    auto parsed = parseScript(*text);
    if (auto* error = std::get_if<std::string>(&parsed))
        return badInput(*options_.scriptFile + ": " + *error);
    script_ = ScriptRunner(std::move(std::get<std::vector<ScriptStep>>(parsed)));
    return 0;
}

// A headless run needs to know when to stop; a window needs a display to open on.
int Program::checkHowItRuns() {
    if (options_.headless && !options_.frames && !script_.hasQuitStep())
        return badInput(
            "--headless needs --frames N (or a script with a quit step) to know when to stop");
    if (!options_.headless && !hasDisplay())
        return badInput("no display to open a window on; run with --headless --frames N instead");
    return 0;
}

// The record folder, and log.txt in it from here on.
int Program::openRecordFolder() {
    if (!options_.recordDir) return 0;
    std::error_code ec;
    fs::create_directories(*options_.recordDir, ec);
    logFile_ = std::make_unique<LogFile>(options_.recordPath("log.txt"));
    if (ec || !logFile_->ok())
        return badInput("cannot write into the record folder " + *options_.recordDir);
    return 0;
}

// Where the resources are read from and the data folder the game writes into.
int Program::setUpFiles() {
    files_.setResourceRoot(resourceRoot());
    if (!options_.dataDir) {
        files_.setWritablePath(engine::Files::defaultWritablePath(config::CONFIG_DATA_FOLDER));
        return 0;
    }
    std::error_code ec;
    fs::create_directories(*options_.dataDir, ec);
    if (ec)
        return badInput("cannot make the data folder " + *options_.dataDir + ": " + ec.message());
    files_.setWritablePath(*options_.dataDir);
    return 0;
}

// The shipped settings, then --settings over those.
int Program::loadSettings() {
    std::string error;
    std::optional<Settings> loaded = Settings::loadShipped(files_.resourceRoot(), &error);
    if (loaded && options_.settingsFile)
        loaded = Settings::loadFile(*options_.settingsFile, *loaded, &error);
    if (!loaded) return badInput(error);
    settings_ = *loaded;
    return 0;
}

// The device, the clock and the director sized for the device's screen.
void Program::setUpDirector() {
    device_ = engine::Device::make(options_.device, options_.screen, options_.language);

    if (options_.clock)
        clock_.set(*options_.clock);
    else if (options_.headless)
        clock_.set(clock_.now());  // headless time runs 1/60 s a frame from now

    director_ = std::make_unique<engine::Director>();
    auto design = config::CONFIG_SCREEN_AUTOSCALE_CALLBACK(device_.screenWidth,
                                                           device_.screenHeight, device_.model);
    director_->setDesignSize({static_cast<float>(design.width), static_cast<float>(design.height)});
    director_->setFrameSize(
        {static_cast<float>(device_.screenWidth), static_cast<float>(device_.screenHeight)});
    director_->setClock(&clock_);
    director_->setResourceResolver(
        [this](std::string_view name) { return files_.fullPathForFilename(name); });
}

// The native host, the sound effects, the link opener and HTTP, each recording by frame.
int Program::setUpServices() {
    auto frameSource = [this] { return frame_; };
    host_ = std::make_unique<engine::NativeHost>(device_.platform);
    host_->setFrameSource(frameSource);
    host_->setPackageName(settings_.packageName);
    audio_ = std::make_unique<engine::Audio>(files_, !options_.headless);
    if (options_.headless)
        engine::Log::warning(
            "audio: no sound device in a headless run; sound effects are only recorded");
    audio_->setFrameSource(frameSource);
    urls_.setFrameSource(frameSource);
    http_ = std::make_unique<engine::HttpClient>();
    http_->setFrameSource(frameSource);
    director_->addEventSource([this] {
        // Headless frames run much faster than the network answers; waiting for the answers
        // in flight keeps a headless run the same however fast it goes.
        if (options_.headless)
            http_->pollUntilIdle(std::chrono::seconds(5));
        else
            http_->poll();
    });
    if (options_.recordDir) {
        bool ok = host_->recorder().setFile(options_.recordPath("host.jsonl")) &&
                  audio_->recorder().setFile(options_.recordPath("sounds.jsonl")) &&
                  urls_.recorder().setFile(options_.recordPath("urls.jsonl"));
        if (!ok) return badInput("cannot write into the record folder " + *options_.recordDir);
    }
    return 0;
}

void Program::setUpPreferences() {
    prefs_ = std::make_unique<engine::Preferences>(files_.writablePath() + "preferences.json");
}

// A window, or the headless target.
int Program::openDisplay() {
    if (options_.headless) {
        display_ = engine::Display::createHeadless(director_->designSize(), device_.screenWidth,
                                                   device_.screenHeight);
    } else {
        std::string windowError;
        display_ =
            engine::Display::createWindow(settings_.shortName, director_->designSize(),
                                          device_.screenWidth, device_.screenHeight, &windowError);
        if (!display_)
            return badInput("cannot open a window (" + windowError +
                            "); run with --headless --frames N instead");
    }
    // Headless frames are drawn only when a screenshot will look at them: the picture is the
    // same, and a long check runs many times faster.
    director_->setDrawer([this](engine::Scene& scene) {
        if (!options_.headless || script_.screenshotDue(frame_))
            display_->render(scene.shared_from_this());
    });
    return 0;
}

void Program::setUpContext() {
    context_ = std::make_unique<AppContext>(AppContext{*director_, files_, *prefs_, *audio_, *host_,
                                                       clock_, random_, device_, settings_,
                                                       http_.get(), &urls_});
}

// The app and its first scene, and what looks at them.
int Program::startApp() {
    theApp_ = std::make_unique<MyApp>(*context_);
    if (auto error = findUnknownScene(script_.steps(), theApp_->sceneClassNames()))
        return badInput(*options_.scriptFile + ": " + *error);
    if (options_.autoplay) autoplay_ = std::make_unique<Autoplay>(*options_.autoplay);
    engine::guarded([&] { theApp_->run(); });
    if (!theApp_->hasScene()) {
        std::fprintf(stderr, "isorun: the first scene could not be built (see the error above)\n");
        return 1;
    }
    snapshots_ = std::make_unique<SnapshotWriter>(*director_, device_, *theApp_, *prefs_);
    return 0;
}

void Program::runFrames() {
    auto last = std::chrono::steady_clock::now();
    script_.runAfterFrame(stage(), frame_);  // steps at frame 0 see the state before the first
    while (!script_.quitAsked() && !director_->hasEnded()) {
        if (options_.frames && frame_ >= *options_.frames) break;
        ++frame_;
        script_.queueTouches(*director_, frame_);
        if (autoplay_) autoplay_->beforeFrame(*director_);
        double dt = kHeadlessFrame;
        if (!options_.headless) {
            engine::DisplayEvents events = display_->pollEvents();
            for (const auto& t : events.touches) director_->queueTouch(t.phase, t.location);
            if (!events.open) break;
            // The run loop moves a fixed step a frame, so frames must not come faster than 60
            // a second where the display does not hold them to its refresh.
            std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
            auto now = std::chrono::steady_clock::now();
            dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
            last = now;
        }
        director_->frame(dt);
        script_.stepFallingSprites(static_cast<float>(kHeadlessFrame));
        prefs_->commit();  // the frame's sets, written off this thread
        script_.runAfterFrame(stage(), frame_);
    }
}

ScriptRunner::Stage Program::stage() {
    return {*director_, *display_, *theApp_, *snapshots_, options_};
}

Program::~Program() {
    if (director_) director_->purge();  // the last scene leaves while the app still exists
    theApp_.reset();
    director_.reset();
    prefs_.reset();  // writes what is pending while log.txt is still open
    engine::keepLoadedLibrariesForLeakCheck();
    display_.reset();
    audio_.reset();
    engine::setErrorHandler(nullptr);
    engine::Log::setEcho(true);
}
