/*
 * Emits, ages and draws short-lived textured quads from a configuration. create() finds and parses
 * the file once per path, resolves the image and hands both to createWithConfig(). Entering the
 * stage schedules update(), which first emits what the elapsed time allows and then moves,
 * recolours and drops particles; draw() turns the survivors into one batch of quads. Emission and
 * drawing share the particle list, and active_ governs only emission, so a stopped system plays
 * out its remaining particles.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A soft white dot for systems whose image cannot be found.
std::shared_ptr<Texture> defaultDot() {
    // Held weakly, so systems share one dot while some owner keeps it alive, and it is built
    // afresh after the last one lets go.
    static std::weak_ptr<Texture> cached;
    if (auto t = cached.lock()) return t;
    constexpr int n = 16;
    std::vector<std::uint8_t> pixels(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measures from the image centre to the pixel's centre in units of the half width: x =
            // 0 gives (0.5 - 8) / 8 = -0.9375. Corners lie farther than 1, so the clamp below
            // makes them fully transparent.
            float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f), dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            std::uint8_t* p = pixels.data() + (y * n + x) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    auto t = Texture::fromPixels(n, n, pixels, "particle-dot");
    cached = t;
    return t;
}

// Keyed by full path. An empty optional records a failed load, so a broken file is not parsed
// again and later requests for it get a system that emits nothing.
std::map<std::string, std::optional<ParticleSystem::Config>>& parsedCache() {
    static std::map<std::string, std::optional<ParticleSystem::Config>> cache;
    return cache;
}

// Clamps before rounding, so overshoot cannot wrap around in the byte; 0.5 becomes 127.5 and
// rounds to 128.
std::uint8_t channel(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

ParticleSystem::ParticleSystem() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    std::string path = NodeServices::findResource(plistFile);
    if (path.empty()) {
        Log::error("particle file \"" + plistFile + "\" not found in the resource search paths");
        return std::make_shared<ParticleSystem>();
    }
    auto it = parsedCache().find(path);
    if (it == parsedCache().end())
        it = parsedCache().emplace(path, ParticleConfig::loadPlist(path)).first;
    if (!it->second) return std::make_shared<ParticleSystem>();
    // The reference stays valid because map entries do not move when others are added;
    // createWithConfig() copies it, so setters on one system leave the cache untouched.
    const Config& config = *it->second;

    std::shared_ptr<Texture> texture;
    if (!config.textureFile.empty()) {
        // The search paths win over an image lying beside the plist, which is tried only when they
        // have none.
        std::string found = NodeServices::findResource(config.textureFile);
        if (found.empty()) {
            auto beside = std::filesystem::path(path).parent_path() / config.textureFile;
            std::error_code ec;
            if (std::filesystem::exists(beside, ec)) found = beside.string();
        }
        if (!found.empty()) texture = TextureCache::shared().load(found);
        if (!texture)
            Log::error("particle image \"" + config.textureFile + "\" of " + plistFile +
                       " not found; put it next to the plist. Drawing dots instead");
    }
    return createWithConfig(config, texture);
}

std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(const Config& config,
                                                                 std::shared_ptr<Texture> texture) {
    auto ps = std::make_shared<ParticleSystem>();
    ps->config_ = config;
    ps->config_.maxParticles = std::min(config.maxParticles, kMaxParticles);
    ps->texture_ = texture ? std::move(texture) : defaultDot();
    ps->particles_.reserve(static_cast<std::size_t>(std::max(0, ps->config_.maxParticles)));
    // Both conditions keep the emission interval in update(), life divided by maxParticles,
    // positive and finite.
    ps->active_ = ps->config_.maxParticles > 0 && config.life > 0;
    return ps;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    NodeServices* s = NodeServices::current();
    // Entering again while the timer still exists must not add a second one, or each frame would
    // step the particles twice.
    if (s && !s->isTimerScheduled(timer_)) timer_ = schedule([this](float dt) { update(dt); }, 0);
}

// Live particles are kept and fade out in later updates; only emission ends.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

// Drops live particles at once and restarts the clock, but the random sequence continues where it
// was instead of returning to its seed.
void ParticleSystem::resetSystem() {
    active_ = config_.maxParticles > 0 && config_.life > 0;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

float ParticleSystem::rand11() {
    constexpr int kSteps = 1 << 20;
    // Whole numbers up to 2^20 fit a float exactly, so dividing by this power of two adds no
    // rounding.
    return static_cast<float>(random_.between(-kSteps, kSteps)) / kSteps;
}

// Each rand11() call advances the sequence, so adding, removing or reordering draws changes what a
// given seed produces.
void ParticleSystem::emit() {
    const Config& c = config_;
    Particle p{};
    p.life = std::max(0.0f, c.life + c.lifeVar * rand11());
    p.emitter = position();
    p.pos = {c.posVar.x * rand11(), c.posVar.y * rand11()};
    auto vary = [&](Color4F base, Color4F var) {
        return Color4F{std::clamp(base.r + var.r * rand11(), 0.0f, 1.0f),
                       std::clamp(base.g + var.g * rand11(), 0.0f, 1.0f),
                       std::clamp(base.b + var.b * rand11(), 0.0f, 1.0f),
                       std::clamp(base.a + var.a * rand11(), 0.0f, 1.0f)};
    };
    Color4F start = vary(c.startColor, c.startColorVar);
    Color4F end = vary(c.endColor, c.endColorVar);
    // A zero life gives zero rates instead of a division by zero; update() then removes such a
    // particle in the same step.
    float inv = p.life > 0 ? 1.0f / p.life : 0;
    p.color = start;
    // Rates are per second: a channel going from 1 to 0 over a life of 2 s changes by -0.5 each
    // second.
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                    (end.a - start.a) * inv};
    p.size = std::max(0.0f, c.startSize + c.startSizeVar * rand11());
    // An end size of -1 means "same as the start", which makes deltaSize zero.
    float endSize = c.endSize == -1 ? p.size : std::max(0.0f, c.endSize + c.endSizeVar * rand11());
    p.deltaSize = (endSize - p.size) * inv;
    float a = (c.angle + c.angleVar * rand11()) * kDegToRad;
    // In radius mode update() recomputes pos from angle and radius before anything is drawn, so
    // the posVar offset has no effect there.
    if (c.emitterType == 1) {
        p.radius = c.maxRadius + c.maxRadiusVar * rand11();
        p.deltaRadius = (c.minRadius + c.minRadiusVar * rand11() - p.radius) * inv;
        p.angle = a;
        // Despite its name the field holds radians per second, matching p.angle.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * rand11()) * kDegToRad;
    } else {
        float speed = c.speed + c.speedVar * rand11();
        p.dir = {std::cos(a) * speed, std::sin(a) * speed};
        p.radialAccel = c.radialAccel + c.radialAccelVar * rand11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rand11();
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_) {
        // With life 2 and 100 particles the interval is 0.02 s; a first step of 0.05 s emits two
        // and carries 0.01 s over.
        float rate = config_.life / static_cast<float>(config_.maxParticles);  // s per particle
        emitCounter_ += dt;
        while (particleCount() < config_.maxParticles && emitCounter_ > rate) {
            emit();
            emitCounter_ -= rate;
        }
        // While the system is full, at most one interval is saved up; otherwise the waiting time
        // would burst out as soon as particles die.
        if (particleCount() >= config_.maxParticles) emitCounter_ = std::min(emitCounter_, rate);
        elapsed_ += dt;
        // A duration of -1 emits without end.
        if (config_.duration != -1 && config_.duration < elapsed_) stopSystem();
    }

    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // Fills the gap with the last particle and leaves i unchanged, so the moved one is
            // still aged this step. This is cheap but does not preserve drawing order.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (config_.emitterType == 1) {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        } else {
            Vec2 radial;
            float len = p.pos.length();
            // A particle exactly at its emission point has no outward direction, and dividing by
            // its length would fail.
            if (len > 0) radial = p.pos / len;
            // The outward direction turned by 90 degrees: (1, 0) becomes (0, 1).
            Vec2 tangential{-radial.y, radial.x};
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        ++i;
    }

    // Must stay the last statement, since the parent may hold the last reference to this node. A
    // system that never emitted also counts as finished here.
    if (!active_ && particles_.empty() && autoRemove_ && parent()) removeFromParent(true);
}

std::vector<Color4F> ParticleSystem::particleColors() const {
    std::vector<Color4F> out;
    out.reserve(particles_.size());
    for (const Particle& p : particles_) out.push_back(p.color);
    return out;
}

void ParticleSystem::draw(Renderer& renderer, const Transform& world) const {
    if (particles_.empty() || !texture_ || opacity() == 0) return;
    const Rect source(0, 0, static_cast<float>(texture_->width()),
                      static_cast<float>(texture_->height()));
    // The node's frame: particles were placed in the parent's frame where the node then stood.
    const Vec2 here = position();
    const float isx = scaleX() != 0 ? 1 / scaleX() : 0, isy = scaleY() != 0 ? 1 / scaleY() : 0;
    const Color3B tint = color();
    const float op = opacity() / 255.0f;
    quads_.clear();
    for (const Particle& p : particles_) {
        // Undoes the node's present position and scale, so a move does not drag old particles
        // along. Emitted at x = 100 with offset 5, node now at 120 with scale 2: (105 - 120) / 2 =
        // -7.5. The quad's size is not divided, so it still grows with the node's scale.
        Vec2 at{(p.emitter.x + p.pos.x - here.x) * isx, (p.emitter.y + p.pos.y - here.y) * isy};
        float half = p.size * 0.5f;
        Color4B c{channel(p.color.r * tint.r / 255.0f), channel(p.color.g * tint.g / 255.0f),
                  channel(p.color.b * tint.b / 255.0f), channel(p.color.a * op)};
        quads_.push_back({source, Rect(at.x - half, at.y - half, p.size, p.size), c});
    }
    renderer.drawQuads(*texture_, quads_.data(), quads_.size(), world, config_.blend);
}

}  // namespace engine
