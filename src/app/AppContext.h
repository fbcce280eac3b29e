#pragma once

#include "app/Settings.h"
#include "engine/platform/Device.h"

namespace engine {
class Audio;
class Clock;
class Director;
class Files;
class HttpClient;
class NativeHost;
class Preferences;
class Random;
class UrlOpener;
}  // namespace engine

// The engine services the game runs on. The program makes them once; tests make their own.
struct AppContext {
    engine::Director& director;
    engine::Files& files;
    engine::Preferences& prefs;
    engine::Audio& audio;
    engine::NativeHost& host;
    engine::Clock& clock;
    engine::Random& random;
    engine::Device device;
    Settings settings;
    // Where the program has them: the promotion client's HTTP, and the opening of store links.
    engine::HttpClient* http = nullptr;
    engine::UrlOpener* urls = nullptr;
};
