/*
 * Turns the argument list into an Options value, or into a message about the first argument that
 * is wrong. parseOptions walks the list once, and an option that takes a value moves the index
 * past it. The small parsers above it are strict and give nothing for bad text, which leaves the
 * wording of the message to the option that asked. Paths are stored as given, without a look at
 * the disk.
 */
#include "harness/Options.h"

#include <charconv>
#include <cmath>
#include <filesystem>

const char* const USAGE =
    "usage: isorun [options]\n"
    "  --headless            no window: draw into an off-screen target, 1/60 s per frame\n"
    "  --frames N            stop after N frames\n"
    "  --device KIND         android, iphone, ipad, mac, windows or linux (default linux)\n"
    "  --screen WxH          screen size in pixels (default by device)\n"
    "  --lang zh|en          device language (default from the environment)\n"
    "  --data-dir DIR        the writable directory (preferences, share screenshot)\n"
    "  --settings FILE       settings to use instead of res/settings.json\n"
    "  --clock UNIX_SECONDS  start the wall clock at this time; it then advances 1/60 s a frame\n"
    "  --script FILE         JSON Lines of steps at frame numbers (see README.md)\n"
    "  --record DIR          write log.txt, the .jsonl records and the snapshots there\n"
    "  --autoplay SECONDS    tap for the player, keeping the ball on the path that long\n"
    "  --verbose             print the info lines and the game's own output too\n"
    "  --help                print this and stop\n";

namespace {

// The whole text as a number, or nothing.
template <class T>
std::optional<T> number(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so "12x" is
    // caught only by the end check. Empty text and overflow set ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A finite number of 0 or more, as the options that take seconds need.
std::optional<double> seconds(const std::string& text) {
    auto n = number<double>(text);
    // from_chars reads "inf" and "nan" as doubles, hence the finite check.
    if (!n || !std::isfinite(*n) || *n < 0) return std::nullopt;
    return n;
}

std::optional<engine::Size> screenSize(const std::string& text) {
    auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    // Splits at the first x: "640x1136" gives 640 and 1136, while "640x11x3" leaves "11x3", which
    // number refuses.
    auto w = number<int>(text.substr(0, x));
    auto h = number<int>(text.substr(x + 1));
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) return std::nullopt;
    return engine::Size(static_cast<float>(*w), static_cast<float>(*h));
}

}  // namespace

std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and advances i, so the loop does not read
        // it again as an option. The name a still refers to the option itself, so messages stay
        // right after the step.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        auto missing = [&] { return "option " + a + " needs a value"; };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on from here, so a bad argument after --help still gives an error
            // instead of the help text.
            o.help = true;
        } else if (a == "--frames") {
            auto v = value();
            if (!v) return missing();
            auto n = number<long>(*v);
            if (!n || *n <= 0) return "--frames needs a positive whole number, not \"" + *v + "\"";
            o.frames = *n;
        } else if (a == "--device") {
            auto v = value();
            if (!v) return missing();
            auto p = engine::Device::parsePlatform(*v);
            if (!p)
                return "unknown device \"" + *v +
                       "\": use android, iphone, ipad, mac, windows or linux";
            o.device = *p;
        } else if (a == "--screen") {
            auto v = value();
            if (!v) return missing();
            // A failed parse leaves the field empty, which the next line takes as the error.
            o.screen = screenSize(*v);
            if (!o.screen)
                return "--screen needs WIDTHxHEIGHT in pixels, like 640x1136, not \"" + *v + "\"";
        } else if (a == "--lang") {
            auto v = value();
            if (!v) return missing();
            if (*v != "zh" && *v != "en") return "--lang takes zh or en, not \"" + *v + "\"";
            o.language = *v;
        } else if (auto* path = a == "--data-dir"   ? &o.dataDir
                                : a == "--settings" ? &o.settingsFile
                                : a == "--script"   ? &o.scriptFile
                                : a == "--record"   ? &o.recordDir
                                                    : nullptr) {
            // The four path options share this branch: path points at the field picked by name,
            // and is null for other options, which fall through. An empty value counts as missing.
            auto v = value();
            if (!v || v->empty()) return missing();
            *path = *v;
        } else if (a == "--clock") {
            auto v = value();
            if (!v) return missing();
            o.clock = seconds(*v);
            if (!o.clock)
                return "--clock needs Unix seconds (a number of 0 or more), not \"" + *v + "\"";
        } else if (a == "--autoplay") {
            auto v = value();
            if (!v) return missing();
            o.autoplay = seconds(*v);
            if (!o.autoplay)
                return "--autoplay needs seconds (a number of 0 or more), not \"" + *v + "\"";
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    // A repeated option keeps its last value.
    return o;
}

// Call this only when recordDir is set, since it is dereferenced here without a test.
std::string Options::recordPath(const std::string& name) const {
    return (std::filesystem::path(*recordDir) / name).string();
}
