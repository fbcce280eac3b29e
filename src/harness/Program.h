#pragma once

#include <memory>

#include "app/AppContext.h"
#include "app/MyApp.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Device.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/NativeHost.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Display.h"
#include "harness/Autoplay.h"
#include "harness/LogFile.h"
#include "harness/Options.h"
#include "harness/ScriptRunner.h"
#include "harness/SnapshotWriter.h"

// The composition root and the main loop: makes the engine services, the display (a window, or
// the headless target) and the app from the options, then runs frames, carrying out the script
// and the autoplay and writing the --record files.
class Program {
  public:
    explicit Program(Options options) : options_(std::move(options)) {}
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The exit status: 0, 1 when the first scene cannot be built, 2 for bad input.
    int run();

  private:
    // The services in the order they depend on each other; each set-up step that can fail
    // prints why and gives the exit status.
    int setUp();
    void setUpOutput();
    int loadScript();
    int checkHowItRuns();
    int openRecordFolder();
    int setUpFiles();
    int loadSettings();
    void setUpDirector();
    int setUpServices();
    void setUpPreferences();
    int openDisplay();
    void setUpContext();
    int startApp();
    void runFrames();
    ScriptRunner::Stage stage();

    // The destructor ends the app and the services that write on their way out while log.txt
    // is still open; the rest go in the reverse of this order.
    Options options_;
    ScriptRunner script_;
    long frame_ = 0;  // the frame being run; 0 before the first

    engine::Files files_;
    Settings settings_;
    engine::Device device_;
    std::unique_ptr<engine::Preferences> prefs_;
    std::unique_ptr<engine::NativeHost> host_;
    std::unique_ptr<engine::Audio> audio_;
    engine::Clock clock_;
    engine::Random random_;
    std::unique_ptr<engine::Director> director_;
    std::unique_ptr<engine::Display> display_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<MyApp> theApp_;
    std::unique_ptr<SnapshotWriter> snapshots_;
    std::unique_ptr<LogFile> logFile_;
    engine::UrlOpener urls_;
    std::unique_ptr<engine::HttpClient> http_;
    std::unique_ptr<Autoplay> autoplay_;
};
