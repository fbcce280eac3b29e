#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/action/ActionInterval.h"

namespace engine {

// Runs actions one after another; each finishes on its end value before the next starts.
class Sequence : public ActionInterval {
  public:
    explicit Sequence(std::vector<std::shared_ptr<ActionInterval>> actions);
    static std::shared_ptr<Sequence> create(std::vector<std::shared_ptr<ActionInterval>> actions) {
        return std::make_shared<Sequence>(std::move(actions));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    static double totalDuration(const std::vector<std::shared_ptr<ActionInterval>>& actions);

    std::vector<std::shared_ptr<ActionInterval>> actions_;
    std::vector<double> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace engine
