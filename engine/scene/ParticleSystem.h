#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Random.h"
#include "engine/base/Vec2.h"
#include "engine/render/ParticleConfig.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

// A particle effect read from an Apple XML plist (the usual particle-designer keys), gravity or
// radius mode. Particles are "free": they are emitted at the node's position in its parent's
// frame and do not follow later moves of the node. Particles are not rotated. It steps itself
// every frame through a timer the node owns, so it pauses with the node.
class ParticleSystem : public Node {
  public:
    using Config = ParticleConfig;
    static constexpr int kMaxParticles = ParticleConfig::kMaxParticles;

    // A missing or broken file logs an error and gives a system that emits nothing.
    static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
    // From a configuration and a texture (nullptr: a soft white dot).
    static std::shared_ptr<ParticleSystem> createWithConfig(const Config& config,
                                                            std::shared_ptr<Texture> texture);
    ParticleSystem();

    std::string className() const override { return "ParticleSystem"; }
    const Config& config() const { return config_; }
    void setStartColor(Color4F c) { config_.startColor = c; }
    void setEndColor(Color4F c) { config_.endColor = c; }
    void setStartColorVar(Color4F c) { config_.startColorVar = c; }
    void setEndColorVar(Color4F c) { config_.endColorVar = c; }
    void setDuration(float seconds) { config_.duration = seconds; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setRandomSeed(std::uint64_t seed) { random_.seed(seed); }

    // Whether it still emits.
    bool isActive() const { return active_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    void stopSystem();
    void resetSystem();
    // One step; the node's timer calls it every frame.
    void update(float dt);

    // The colour of every live particle, for checks.
    std::vector<Color4F> particleColors() const;

    void onEnter() override;
    void draw(Renderer& renderer, const Transform& world) const override;

  private:
    struct Particle {
        Vec2 pos;      // relative to where it was emitted
        Vec2 emitter;  // the node's position at emission, parent frame
        Vec2 dir;
        float radialAccel, tangentialAccel;
        Color4F color, deltaColor;
        float size, deltaSize;
        float life;
        float angle, degreesPerSecond, radius, deltaRadius;  // radius mode
    };
    float rand11();
    void emit();

    Config config_;
    std::shared_ptr<Texture> texture_;
    std::vector<Particle> particles_;
    mutable std::vector<TexturedQuad> quads_;
    Random random_{1};
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = false;
    bool autoRemove_ = false;
    TimerHandle timer_;
};

}  // namespace engine
