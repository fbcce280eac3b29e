/*
 * Runs the game from the command line, in a window or headless, steered by options and an optional
 * script of timed steps. setUp checks the input and builds the services in the order they need one
 * another; run then creates the app and advances it frame by frame. In each frame touches are
 * queued, the director runs, preferences are committed, and script steps look at the result. The
 * frame counter ties this together: script steps are matched against it and several services read
 * it. The exit status is 2 for bad input, 1 without a first scene and 0 after a normal end.
 */
#include "Harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "Autoplay.h"
#include "ErrorHook.h"
#include "Options.h"
#include "Script.h"
#include "app/MyApp.h"
#include "app/Settings.h"
#include "app/config.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Guard.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/NativeHost.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Display.h"
#include "engine/scene/NodeSnapshot.h"
#include "engine/scene/Scene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The step handed to the director for a headless frame, whatever the wall clock says: 60 frames
// make one second of game time.
constexpr double kHeadlessFrame = 1.0 / 60;

// Returns the exit status for bad input, so a check can report and leave in a single return
// statement.
int badInput(const std::string& message) {
    std::fprintf(stderr, "isorun: %s\n", message.c_str());
    return 2;
}

// An empty file gives an empty string and one that cannot be opened gives nullopt, so the caller
// can tell them apart. Binary mode keeps the bytes unchanged.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool hasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as no display.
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

// Log lines into <record>/log.txt as they are written.
class LogFile {
  public:
    explicit LogFile(const std::string& path) : out_(path, std::ios::trunc) {
        // The sink captures this, so the object must stay where it is, and the destructor has to
        // remove the sink before out_ goes away.
        id_ = engine::Log::addSink([this](engine::LogLevel level, std::string_view line) {
            out_ << engine::Log::prefix(level) << line << '\n';
            // Flushing line by line keeps the messages up to the last one if the program dies.
            out_.flush();
        });
    }
    ~LogFile() { engine::Log::removeSink(id_); }
    bool ok() const { return out_.good(); }

  private:
    std::ofstream out_;
    int id_;
};

// Owns the state of one run. The lambdas made in setUp capture this, so a Program must not be
// copied or moved once it is set up.
struct Program {
    Options options;
    std::vector<ScriptStep> steps;
    std::size_t nextStep = 0;
    long frame = 0;  // the frame being run; 0 before the first
    bool quit = false;

    engine::Files files;
    std::unique_ptr<engine::Preferences> prefs;
    std::unique_ptr<engine::NativeHost> host;
    std::unique_ptr<engine::Audio> audio;
    engine::Clock clock;
    engine::Random random;
    std::unique_ptr<engine::Director> director;
    std::unique_ptr<engine::Display> display;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MyApp> theApp;
    std::unique_ptr<LogFile> logFile;
    engine::UrlOpener urls;
    std::unique_ptr<engine::HttpClient> http;
    std::unique_ptr<Autoplay> autoplay;

    // Needs options.recordDir to be set; callers test it first.
    std::string recordPath(const std::string& name) const {
        return (fs::path(*options.recordDir) / name).string();
    }

    json snapshot() const {
        json s;
        s["frame"] = frame;
        s["design"] = {director->designSize().width, director->designSize().height};
        s["screen"] = {context->device.screenWidth, context->device.screenHeight};
        s["pending"] = director->isReplacePending();
        // Without a running scene the key is still written, with null as its value.
        s["scene"] = director->runningScene() ? engine::snapshotNode(*director->runningScene())
                                              : json(nullptr);
        s["app"] = theApp->describeState();
        s["prefs"] = prefs->snapshot();
        return s;
    }

    bool screenshotDue() const {
        // Looks ahead without moving nextStep, since runAfterFrameSteps uses up the steps later.
        // The scan stops at the first step that is not yet due, so steps must be in frame order:
        // one for frame 5 listed behind one for frame 9 would wait until frame 9.
        for (std::size_t i = nextStep; i < steps.size() && steps[i].frame <= frame; ++i)
            if (steps[i].kind == ScriptStep::Kind::Screenshot) return true;
        return false;
    }

    // Steps due at the current frame: touches go into it, the rest look at its result.
    void queueTouches() {
        for (std::size_t i = nextStep; i < steps.size() && steps[i].frame <= frame; ++i)
            if (steps[i].kind == ScriptStep::Kind::Touch)
                director->queueTouch(steps[i].phase, steps[i].point);
    }

    void runAfterFrameSteps() {
        for (; nextStep < steps.size() && steps[nextStep].frame <= frame; ++nextStep) {
            const ScriptStep& step = steps[nextStep];
            switch (step.kind) {
                // Touches belong to queueTouches; stepping over them here moves nextStep on, so
                // the next frame does not queue them again.
                case ScriptStep::Kind::Touch: break;
                case ScriptStep::Kind::Snapshot: {
                    if (!options.recordDir) {
                        engine::Log::error("snapshot \"" + step.name +
                                           "\" needs --record DIR; skipped");
                        break;
                    }
                    std::ofstream out(recordPath(step.name + ".json"));
                    out << snapshot().dump(1) << '\n';
                    // A file that could not be opened leaves the stream failed, so this check
                    // covers that case too.
                    if (!out)
                        engine::Log::error("cannot write snapshot " +
                                           recordPath(step.name + ".json"));
                    break;
                }
                case ScriptStep::Kind::Screenshot: {
                    // Without a record folder the name serves as a path as it stands, whereas a
                    // snapshot is skipped.
                    std::string path = options.recordDir ? recordPath(step.name) : step.name;
                    if (!display->saveScreenshot(path))
                        engine::Log::error("cannot write screenshot " + path);
                    break;
                }
                // This only sets a flag: further steps due at this frame still run, and the loop
                // in run stops before the next one.
                case ScriptStep::Kind::Quit: quit = true; break;
            }
        }
    }

    // Returns 0 once everything is built, or else the exit status. The script and the options are
    // checked first, so bad input there ends the run before any service is created or a window
    // opens.
    int setUp() {
        engine::setErrorHandler(errorHook);
        if (options.scriptFile) {
            auto text = readFile(*options.scriptFile);
            if (!text) return badInput("cannot read script file " + *options.scriptFile);
            auto parsed = parseScript(*text);
            if (auto* error = std::get_if<std::string>(&parsed))
                return badInput(*options.scriptFile + ": " + *error);
            steps = std::move(std::get<std::vector<ScriptStep>>(parsed));
        }
        if (options.headless && !options.frames &&
            std::none_of(steps.begin(), steps.end(),
                         [](const ScriptStep& s) { return s.kind == ScriptStep::Kind::Quit; }))
            return badInput(
                "--headless needs --frames N (or a script with a quit step) to know when to stop");
        if (!options.headless && !hasDisplay())
            return badInput(
                "no display to open a window on; run with --headless --frames N instead");

        if (options.recordDir) {
            std::error_code ec;
            fs::create_directories(*options.recordDir, ec);
            // Opened this early so that messages from the rest of the setup reach the file. Its
            // state also shows a folder that exists but cannot be written, which
            // create_directories does not report.
            logFile = std::make_unique<LogFile>(recordPath("log.txt"));
            if (ec || !logFile->ok())
                return badInput("cannot write into the record folder " + *options.recordDir);
        }

        files.setResourceRoot(resourceRoot());
        if (options.dataDir) {
            std::error_code ec;
            fs::create_directories(*options.dataDir, ec);
            if (ec)
                return badInput("cannot make the data folder " + *options.dataDir + ": " +
                                ec.message());
            files.setWritablePath(*options.dataDir);
        } else {
            files.setWritablePath(engine::Files::defaultWritablePath(config::CONFIG_DATA_FOLDER));
        }

        std::string error;
        std::optional<Settings> loaded = Settings::loadShipped(files.resourceRoot(), &error);
        // The shipped settings are needed even when a file is given, because loadFile takes them
        // as input. A failure in either step leaves loaded empty, and the check below reports the
        // reason.
        if (loaded && options.settingsFile)
            loaded = Settings::loadFile(*options.settingsFile, *loaded, &error);
        if (!loaded) return badInput(error);
        const Settings& settings = *loaded;

        engine::Device device =
            engine::Device::make(options.device, options.screen, options.language);

        // A clock from the options wins in both modes; a window run without one leaves the clock
        // as it was constructed.
        if (options.clock)
            clock.set(*options.clock);
        else if (options.headless)
            clock.set(clock.now());  // headless time runs 1/60 s a frame from now

        director = std::make_unique<engine::Director>();
        // The design size is chosen from the device's screen and model, and the display is later
        // created with both sizes; the frame size is the device's screen itself.
        auto design = config::CONFIG_SCREEN_AUTOSCALE_CALLBACK(device.screenWidth,
                                                               device.screenHeight, device.model);
        director->setDesignSize(
            {static_cast<float>(design.width), static_cast<float>(design.height)});
        director->setFrameSize(
            {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)});
        director->setClock(&clock);
        director->setResourceResolver(
            [this](std::string_view name) { return files.fullPathForFilename(name); });

        // Passed as a function, so that a service reads the frame at the time it asks and not the
        // 0 that holds during setup.
        auto frameSource = [this] { return frame; };
        host = std::make_unique<engine::NativeHost>(device.platform);
        host->setFrameSource(frameSource);
        host->setPackageName(settings.packageName);
        audio = std::make_unique<engine::Audio>(files, !options.headless);
        audio->setFrameSource(frameSource);
        urls.setFrameSource(frameSource);
        http = std::make_unique<engine::HttpClient>();
        http->setFrameSource(frameSource);
        director->addEventSource([this] {
            // Headless frames run much faster than the network answers; waiting for the answers
            // in flight keeps a headless run the same however fast it goes.
            if (options.headless)
                http->pollUntilIdle(std::chrono::seconds(5));
            else
                http->poll();
        });
        if (options.recordDir) {
            // Set before the app is created in run, so the recorders have their files by its first
            // call. The chain stops at the first file that fails.
            bool ok = host->recorder().setFile(recordPath("host.jsonl")) &&
                      audio->recorder().setFile(recordPath("sounds.jsonl")) &&
                      urls.recorder().setFile(recordPath("urls.jsonl"));
            if (!ok) return badInput("cannot write into the record folder " + *options.recordDir);
        }
        // The name is appended without a separator, so writablePath() has to end in one.
        prefs = std::make_unique<engine::Preferences>(files.writablePath() + "preferences.json");

        if (options.headless) {
            display = engine::Display::createHeadless(director->designSize(), device.screenWidth,
                                                      device.screenHeight);
        } else {
            std::string windowError;
            display = engine::Display::createWindow(settings.shortName, director->designSize(),
                                                    device.screenWidth, device.screenHeight,
                                                    &windowError);
            if (!display)
                return badInput("cannot open a window (" + windowError +
                                "); run with --headless --frames N instead");
        }
        // Headless frames are drawn only when a screenshot will look at them: the picture is
        // the same, and a long check runs many times faster.
        director->setDrawer([this](engine::Scene& scene) {
            // The drawer runs inside the frame, before runAfterFrameSteps uses up the screenshot
            // step, so the picture is drawn in the same frame that saves it.
            if (!options.headless || screenshotDue()) display->render(scene.shared_from_this());
        });

        // Comes last because it dereferences the services made above.
        context =
            std::make_unique<AppContext>(AppContext{*director, files, *prefs, *audio, *host, clock,
                                                    random, device, settings, http.get(), &urls});
        return 0;
    }

    int run() {
        if (int status = setUp()) return status;
        theApp = std::make_unique<MyApp>(*context);
        if (options.autoplay) autoplay = std::make_unique<Autoplay>(*options.autoplay);
        engine::guarded([&] { theApp->run(); });
        // The app's run gives no status here, so success is judged by whether there is a scene.
        if (!theApp->hasScene()) {
            std::fprintf(stderr,
                         "isorun: the first scene could not be built (see the error above)\n");
            return 1;
        }

        auto last = std::chrono::steady_clock::now();
        runAfterFrameSteps();  // steps at frame 0 see the state before the first frame
        while (!quit && !director->hasEnded()) {
            // Tested before the counter goes up: with a limit of 3, frames 1, 2 and 3 run, and
            // then 3 >= 3 ends the loop. A limit of 0 runs no frame, though the steps at frame 0
            // have been handled.
            if (options.frames && frame >= *options.frames) break;
            ++frame;
            // Script touches are queued first, then autoplay has its turn, then the window's
            // touches follow, all ahead of the director's frame.
            queueTouches();
            if (autoplay) autoplay->beforeFrame(*director);
            double dt = kHeadlessFrame;
            if (!options.headless) {
                engine::DisplayEvents events = display->pollEvents();
                for (const auto& t : events.touches) director->queueTouch(t.phase, t.location);
                // Closing the window leaves before the director runs, so this frame's script steps
                // are not carried out.
                if (!events.open) break;
                // The run loop moves a fixed step a frame, so frames must not come faster than
                // 60 a second where the display does not hold them to its refresh.
                std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
                auto now = std::chrono::steady_clock::now();
                // Measured after the sleep, so the wait counts as part of the frame. After a stall
                // of 2 seconds the director gets 0.1, which keeps one slow frame from handing it a
                // huge step.
                dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
                last = now;
            }
            director->frame(dt);
            prefs->commit();  // the frame's sets, written off this thread
            runAfterFrameSteps();
        }
        return 0;
    }

    // Runs after early returns too, so any of these pointers may still be null. The app goes
    // before the director its context was built with, and the error handler is cleared last, so
    // that it stays in place during the steps above. The remaining members follow in reverse order
    // of declaration, which keeps the log file open until http and urls are gone.
    ~Program() {
        if (director) director->purge();  // the last scene leaves while the app still exists
        theApp.reset();
        director.reset();
        display.reset();
        audio.reset();
        engine::setErrorHandler(nullptr);
    }
};

}  // namespace

// Asking for help prints the usage to stdout with status 0, while a bad option prints it to stderr
// with status 2. Program is a local, so the game is taken down before this function hands its
// status back.
int runProgram(const std::vector<std::string>& args) {
    auto parsed = parseOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "isorun: %s\n%s", error->c_str(), USAGE);
        return 2;
    }
    Program program;
    program.options = std::get<Options>(parsed);
    if (program.options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    return program.run();
}
