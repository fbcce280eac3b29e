/*
 * Builds scenes by registered name and hands them to the Director, which makes the actual switch
 * in its next frame. Each name maps to a loader and the factory it returned, so a loader that
 * succeeded is not run again. The current application is a file-level pointer, and each instance
 * remembers the one it displaced.
 */
#include "engine/core/Application.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Guard.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
Application* currentApp = nullptr;
}

Application::Application(Director& director) : director_(director), previous_(currentApp) {
    currentApp = this;
}

Application::~Application() {
    // When a newer application is current, destroying this one leaves the pointer alone.
    if (currentApp == this) currentApp = previous_;
}

Application* Application::instance() {
    return currentApp;
}

void Application::registerSceneClass(const std::string& name, SceneLoader loader) {
    // Registering a name again also drops its factory, so the new loader runs on the next
    // enterScene.
    sceneClasses_[name] = SceneClass{std::move(loader), nullptr};
}

bool Application::isSceneClassLoaded(const std::string& name) const {
    auto it = sceneClasses_.find(name);
    return it != sceneClasses_.end() && it->second.factory;
}

bool Application::hasScene() const {
    return director_.runningScene() || director_.isReplacePending();
}

std::shared_ptr<Scene> Application::enterScene(const std::string& name) {
    auto it = sceneClasses_.find(name);
    if (it == sceneClasses_.end()) {
        Log::error("scene class \"" + name + "\" not found; the running scene stays");
        return nullptr;
    }
    SceneClass& cls = it->second;
    std::shared_ptr<Scene> scene;
    try {
        // If the loader throws or returns an empty factory, the stored factory stays empty and the
        // loader is tried again next time.
        if (!cls.factory) cls.factory = cls.loader();
        scene = cls.factory ? cls.factory() : nullptr;
    } catch (const std::exception& e) {
        // A scene that cannot be built must not leave the game without one: the switch is
        // dropped and whatever runs goes on.
        reportError(e);
        Log::error("scene class \"" + name + "\" could not be built; " +
                   (hasScene() ? "the running scene stays" : "there is no scene to show"));
        return nullptr;
    }
    if (!scene) {
        Log::error("scene class \"" + name + "\" made no scene");
        return nullptr;
    }
    // A pending scene counts too, so a second enterScene before the first frame replaces the scene
    // still waiting.
    if (hasScene())
        director_.replaceScene(scene);
    else
        director_.runWithScene(scene);
    return scene;
}

std::vector<std::string> Application::sceneClassNames() const {
    std::vector<std::string> names;
    for (const auto& [name, cls] : sceneClasses_) names.push_back(name);
    return names;
}

}  // namespace engine
