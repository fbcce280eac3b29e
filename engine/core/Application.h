#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Director;
class Scene;

// The application base: the one instance the game reaches as its app object, and the scene
// switch by class name. A scene class is set up (its loader runs) on first use and reused after.
class Application {
  public:
    using SceneFactory = std::function<std::shared_ptr<Scene>()>;
    using SceneLoader = std::function<SceneFactory()>;

    explicit Application(Director& director);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The most recently constructed application.
    static Application* instance();

    Director& director() const { return director_; }

    void registerSceneClass(const std::string& name, SceneLoader loader);
    // Constructs a new instance of the named class and starts it (first scene) or makes it
    // replace the running one at the next frame. An unknown name logs an error and changes
    // nothing; so does a construction that throws, after the error handler has reported it.
    // Returns the new scene or nullptr.
    std::shared_ptr<Scene> enterScene(const std::string& name);
    // A scene runs or is about to: false only before the first scene or when it failed.
    bool hasScene() const;
    bool isSceneClassLoaded(const std::string& name) const;
    // The registered names, sorted.
    std::vector<std::string> sceneClassNames() const;

  private:
    struct SceneClass {
        SceneLoader loader;
        SceneFactory factory;  // set on first use
    };
    Director& director_;
    std::map<std::string, SceneClass> sceneClasses_;
    Application* previous_;
};

}  // namespace engine
