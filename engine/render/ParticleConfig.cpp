/*
 * Reads a particle effect's settings from an XML plist. readPlist flattens the top-level
 * dictionary into one map of numbers and one of texts; loadPlist then fills the config key by key,
 * with a default for what is absent. Unreadable files and configs without particles or lifetime
 * give nothing, after an error line.
 */
#include "engine/render/ParticleConfig.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>

#include "engine/base/Log.h"

namespace engine {

namespace {

// The destination is tested first, so a destination of 1 is additive whatever the source. The pair
// 1, 771 is premultiplied; 770, 771 and pairs not named here fall back to plain alpha.
BlendMode blendFrom(int src, int dst) {
    if (dst == 1) return BlendMode::Additive;  // GL_ONE destination: light adds up
    if (src == 1 && dst == 771) return BlendMode::Premultiplied;
    return BlendMode::Alpha;
}

// The top-level dictionary's values: numbers (true and false as 1 and 0) and texts by key.
struct PlistKeys {
    std::map<std::string, float> numbers;
    std::map<std::string, std::string> strings;
};

std::optional<PlistKeys> readPlist(const std::string& path) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_file(path.c_str());
    if (!r) {
        Log::error("cannot read the particle file " + path + ": " + r.description() +
                   " (it must be an XML plist)");
        return std::nullopt;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        Log::error("particle file " + path + " has no <plist><dict>; is it an XML plist?");
        return std::nullopt;
    }
    PlistKeys keys;
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        // A plist puts each value right after its key, and pugixml by default drops comments and
        // the blanks between tags, so the next sibling is the value. Other types, such as arrays
        // and nested dictionaries, are skipped, and a repeated key keeps its last value of each
        // kind.
        pugi::xml_node v = k.next_sibling();
        std::string type = v.name();
        if (type == "real" || type == "integer")
            keys.numbers[k.text().get()] = v.text().as_float();
        else if (type == "true" || type == "false")
            keys.numbers[k.text().get()] = type == "true" ? 1.0f : 0.0f;
        else if (type == "string")
            keys.strings[k.text().get()] = v.text().get();
    }
    return keys;
}

}  // namespace

std::optional<ParticleConfig> ParticleConfig::loadPlist(const std::string& path) {
    std::optional<PlistKeys> keys = readPlist(path);
    if (!keys) return std::nullopt;
    const std::map<std::string, float>& num = keys->numbers;
    // Keys must match exactly: a misspelt one raises no error and just takes the fallback.
    auto f = [&](const char* key, float fallback = 0) {
        auto it = num.find(key);
        return it == num.end() ? fallback : it->second;
    };
    // Whole-number keys, kept inside int (and NaN out) before the conversion.
    auto whole = [&](const char* key, float fallback) {
        // NaN needs its own test because it fails both of clamp's comparisons and would reach the
        // cast, which is undefined for values int cannot hold. The limit of 1e9 fits a 32-bit int,
        // so 5e12 becomes 1000000000.
        float v = f(key, fallback);
        return std::isnan(v) ? static_cast<int>(fallback)
                             : static_cast<int>(std::clamp(v, -1e9f, 1e9f));
    };
    ParticleConfig c;
    c.maxParticles = whole("maxParticles", 0);
    // Too high a count is lowered and the file still loads, while a count of 0 or less is refused
    // at the end.
    if (c.maxParticles > kMaxParticles) {
        Log::error("particle file " + path + " asks for " + std::to_string(c.maxParticles) +
                   " particles; capped at " + std::to_string(kMaxParticles));
        c.maxParticles = kMaxParticles;
    }
    // A missing duration reads as -1, which keeps it apart from a duration of 0 in the file.
    // finishParticleSize below does the same.
    c.duration = f("duration", -1);
    c.life = f("particleLifespan", 1);
    c.lifeVar = f("particleLifespanVariance");
    c.angle = f("angle");
    c.angleVar = f("angleVariance");
    c.speed = f("speed");
    c.speedVar = f("speedVariance");
    c.gravity = {f("gravityx"), f("gravityy")};
    c.radialAccel = f("radialAcceleration");
    // The variance key shortens Acceleration to Accel although the base key spells it out; the
    // tangential pair does too.
    c.radialAccelVar = f("radialAccelVariance");
    c.tangentialAccel = f("tangentialAcceleration");
    c.tangentialAccelVar = f("tangentialAccelVariance");
    c.startSize = f("startParticleSize");
    c.startSizeVar = f("startParticleSizeVariance");
    c.endSize = f("finishParticleSize", -1);
    c.endSizeVar = f("finishParticleSizeVariance");
    // Colour channels default to 1 and their variances to 0, so a file without colour keys gives
    // opaque white with no spread.
    c.startColor = {f("startColorRed", 1), f("startColorGreen", 1), f("startColorBlue", 1),
                    f("startColorAlpha", 1)};
    c.startColorVar = {f("startColorVarianceRed"), f("startColorVarianceGreen"),
                       f("startColorVarianceBlue"), f("startColorVarianceAlpha")};
    c.endColor = {f("finishColorRed", 1), f("finishColorGreen", 1), f("finishColorBlue", 1),
                  f("finishColorAlpha", 1)};
    c.endColorVar = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"),
                     f("finishColorVarianceBlue"), f("finishColorVarianceAlpha")};
    c.posVar = {f("sourcePositionVariancex"), f("sourcePositionVariancey")};
    c.emitterType = whole("emitterType", 0);
    c.maxRadius = f("maxRadius");
    c.maxRadiusVar = f("maxRadiusVariance");
    c.minRadius = f("minRadius");
    c.minRadiusVar = f("minRadiusVariance");
    c.rotatePerSecond = f("rotatePerSecond");
    c.rotatePerSecondVar = f("rotatePerSecondVariance");
    c.blend = blendFrom(whole("blendFuncSource", 770), whole("blendFuncDestination", 771));
    // Indexing the map yields an empty string for a missing key, so a file without a texture name
    // still loads, with textureFile empty.
    c.textureFile = keys->strings["textureFileName"];
    // A missing maxParticles was read as 0 and fails here; a missing particleLifespan was read as
    // 1 and passes.
    if (c.maxParticles <= 0 || c.life <= 0) {
        Log::error("particle file " + path + " needs maxParticles and particleLifespan above 0");
        return std::nullopt;
    }
    return c;
}

}  // namespace engine
