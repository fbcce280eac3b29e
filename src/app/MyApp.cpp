/*
 * Holds the process-wide app object: it registers the scenes by name, starts the first one and
 * keeps shared objects under string ids. Construction publishes the object through the global
 * `app` and registers the scenes; run() comes after that, since it enters a scene by its
 * registered name. Sound effects and links go out through the services in the context, which the
 * object refers to but doesn't own, so the context must outlive it.
 */
#include "app/MyApp.h"

#include "app/scenes/GameOverScene.h"
#include "app/scenes/LogoScene.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/TitleScene.h"
#include "engine/base/Error.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Files.h"
#include "engine/platform/UrlOpener.h"

MyApp* app = nullptr;

namespace {
// Puts the id in place of the first "%s". The format must contain one: without it find() gives
// npos and replace() throws std::out_of_range.
std::string formatId(const char* format, const std::string& id) {
    std::string text(format);
    text.replace(text.find("%s"), 2, id);
    return text;
}

// Two steps: the outer function is the loader given to the registration, and it returns a factory
// that makes a new T on each call.
template <class T>
engine::Application::SceneLoader sceneClass() {
    return [] {
        return [] { return std::static_pointer_cast<engine::Scene>(std::make_shared<T>()); };
    };
}
}  // namespace

MyApp::MyApp(AppContext& context)
    : engine::Application(context.director),
      context_(context),
      native_(context.host, context.device) {
    // Set before the scenes are registered, so `app` is already valid for code reached from there.
    app = this;
    _coutinue = false;
    _shopHide = true;
    objects_.clear();
    registerScenes();
}

MyApp::~MyApp() {
    // If a later instance has taken over the global, destroying this one leaves that pointer
    // alone.
    if (app == this) app = nullptr;
}

void MyApp::registerScenes() {
    // The scene classes by name; each is set up on its first use.
    registerSceneClass("LogoScene", sceneClass<LogoScene>());
    registerSceneClass("MainScene", sceneClass<MainScene>());
    registerSceneClass("GameOverScene", sceneClass<GameOverScene>());
    registerSceneClass("TitleScene", sceneClass<TitleScene>());
}

void MyApp::run() {
    // The search paths go in before the first scene is entered, so that its resources can be found
    // through them.
    for (const char* path : {"res/", "res/UI/", "res/UI2/"}) context_.files.addSearchPath(path);
    if (native_.isIOS()) native_.cacheInterstitial();
    enterScene(context_.device.platform == engine::Platform::Android ? "LogoScene" : "MainScene");
}

// An id is taken once and can't be overwritten. A null pointer is stored like any other and also
// makes the id exist.
void MyApp::setObject(const std::string& id, std::shared_ptr<void> object) {
    if (isObjectExists(id))
        throw engine::Error(formatId("MyApp:setObject() - id \"%s\" already exists", id));
    objects_[id] = std::move(object);
}

// The registry keeps no type, so a caller of getObjectAs must name the type the object was stored
// with.
std::shared_ptr<void> MyApp::getObject(const std::string& id) const {
    auto it = objects_.find(id);
    if (it == objects_.end())
        throw engine::Error(formatId("MyApp:getObject() - id \"%s\" not exists", id));
    return it->second;
}

void MyApp::playEffect(const std::string& file) {
    if (_isPlayingMusic) context_.audio.playEffect(file);
}

void MyApp::openUrl(const std::string& url) {
    if (context_.urls)
        context_.urls->open(url);
    else
        engine::Log::error("no link opener in this program; not opened: " + url);
}

float MyApp::width() const {
    return director().designSize().width;
}
float MyApp::height() const {
    return director().designSize().height;
}

nlohmann::json MyApp::describeState() const {
    // An unset _ballNum is written as null, which keeps it distinct from 0.
    return {
        {"_isPlayingMusic", _isPlayingMusic},
        {"_gameMode", _gameMode},
        {"_gameScore", _gameScore},
        {"_newRecord", _newRecord},
        {"_coutinue", _coutinue},
        {"_shopHide", _shopHide},
        {"_ballNum", _ballNum ? nlohmann::json(*_ballNum) : nlohmann::json(nullptr)},
        {"_first", _first},
    };
}
