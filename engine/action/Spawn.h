#pragma once

#include <memory>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

// Runs actions side by side; it lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    explicit Spawn(std::vector<std::shared_ptr<ActionInterval>> actions);
    static std::shared_ptr<Spawn> create(std::vector<std::shared_ptr<ActionInterval>> actions) {
        return std::make_shared<Spawn>(std::move(actions));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    static double longest(const std::vector<std::shared_ptr<ActionInterval>>& actions);

    std::vector<std::shared_ptr<ActionInterval>> actions_;
    std::vector<bool> finished_;
};

}  // namespace engine
