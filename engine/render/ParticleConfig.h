#pragma once

#include <optional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Vec2.h"
#include "engine/render/Renderer.h"

namespace engine {

// How a particle effect emits and draws, as an Apple XML plist with the usual particle-designer
// keys describes it: gravity mode (emitterType 0) or radius mode (1).
struct ParticleConfig {
    // The most particles a system holds: each costs its memory up front, and a file asking for
    // more is capped (with a log line).
    static constexpr int kMaxParticles = 5000;

    int maxParticles = 0;
    float duration = -1;  // -1: forever
    float life = 1, lifeVar = 0;
    float angle = 0, angleVar = 0;
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    float startSize = 0, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;  // -1: the start size
    Color4F startColor, startColorVar{0, 0, 0, 0};
    Color4F endColor, endColorVar{0, 0, 0, 0};
    Vec2 posVar;
    int emitterType = 0;  // 0 gravity, 1 radius
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    BlendMode blend = BlendMode::Alpha;
    std::string textureFile;

    // Reads a plist file; nothing (after an error line) when it is not an XML plist or asks for
    // no particles or no lifespan.
    static std::optional<ParticleConfig> loadPlist(const std::string& path);
};

}  // namespace engine
