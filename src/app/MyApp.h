#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/AppContext.h"
#include "app/NativeCalls.h"
#include "engine/core/Application.h"

// The app object: the state that lives as long as the process, the object registry and the
// scene switches. Its one instance is the global `app`.
class MyApp : public engine::Application {
  public:
    static constexpr const char* INSTANCE_HTTP = "http";

    explicit MyApp(AppContext& context);
    ~MyApp() override;

    // Search paths, the iOS interstitial pre-load and the first scene.
    void run();

    void setObject(const std::string& id, std::shared_ptr<void> object);
    std::shared_ptr<void> getObject(const std::string& id) const;
    template <class T>
    std::shared_ptr<T> getObjectAs(const std::string& id) const {
        return std::static_pointer_cast<T>(getObject(id));
    }
    bool isObjectExists(const std::string& id) const { return objects_.contains(id); }

    void enterMainScene() { enterScene("MainScene"); }
    void enterGameOverScene() { enterScene("GameOverScene"); }
    void enterTitleScene() { enterScene("TitleScene"); }

    AppContext& context() const { return context_; }
    // Opens a store or browser link (on this build: logged and recorded).
    void openUrl(const std::string& url);
    NativeCalls& native() { return native_; }
    // Plays a sound effect when the sound switch is on.
    void playEffect(const std::string& file);
    // The design size W x H and its centre (cx, cy).
    float width() const;
    float height() const;
    float cx() const { return width() / 2; }
    float cy() const { return height() / 2; }

    // The state fields by their names, for snapshots.
    nlohmann::json describeState() const;

    // --- state of the launch
    bool _isPlayingMusic = true;
    int _gameMode = 0;
    int _gameScore = 0;
    bool _newRecord = false;
    bool _coutinue = false;
    bool _shopHide = true;
    std::optional<int> _ballNum;
    bool _first = true;

  private:
    void registerScenes();

    AppContext& context_;
    NativeCalls native_;
    std::unordered_map<std::string, std::shared_ptr<void>> objects_;
};

// The one app object, set by its constructor.
extern MyApp* app;
