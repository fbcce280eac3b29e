/*
 * Turns a JSON layout into a widget tree. load finds and reads the file, loadFromString parses the
 * text, readDocument checks the top level, and readWidget builds one widget and then its children
 * by recursion. Fields reads the keys: an absent key gives nullopt, a value of the wrong form
 * throws a Fault with its JSON path. Only loadFromString catches a Fault; it logs it and returns
 * nullptr, and the part of the tree already built is released with its shared pointers.
 */
#include "engine/ui/LayoutReader.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

namespace engine::ui {

namespace {

using nlohmann::json;

// A JSON number that a float can hold: larger ones would not convert.
bool isFloat(const json& v) {
    // Integers pass without a range check, since even the largest 64-bit one is far below FLT_MAX.
    // A value such as 1e39 parses as a double and is refused.
    return v.is_number() && (!v.is_number_float() || std::abs(v.get<double>()) <= FLT_MAX);
}

// Thrown by value from any depth of the reading and caught in loadFromString. It is not a
// std::exception, so a handler for that type would miss it.
struct Fault {
    std::string path;
    std::string message;
};

// Typed access to one widget object; every fault names the key's JSON path.
class Fields {
  public:
    Fields(const json& object, std::string path) : o_(object), path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    std::string at(const std::string& key) const { return path_ + "." + key; }
    // Being noreturn, it lets callers use a value right after their check, as makeWidget does with
    // *normal.
    [[noreturn]] void fail(const std::string& key, const std::string& message) const {
        throw Fault{at(key), message};
    }
    // nullptr means the key is absent. An explicit JSON null is found like any other value, so the
    // typed readers refuse it instead of falling back to a default.
    const json* find(const std::string& key) const {
        auto it = o_.find(key);
        return it == o_.end() ? nullptr : &*it;
    }

    std::optional<std::string> string(const std::string& key) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) fail(key, "expected a string");
        return v->get<std::string>();
    }
    std::optional<bool> boolean(const std::string& key) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        if (!v->is_boolean()) fail(key, "expected true or false");
        return v->get<bool>();
    }
    std::optional<int> integer(const std::string& key) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        // A JSON 2.0 is stored as a float and fails here, even though its value is whole.
        if (!v->is_number_integer()) fail(key, "expected an integer");
        // The two stored kinds are compared in their own types: read as signed, an unsigned value
        // above INT64_MAX would wrap below zero. 3000000000 exceeds INT32_MAX and is refused
        // before get<int> could cut it down.
        if (v->is_number_unsigned()
                ? v->get<std::uint64_t>() > INT32_MAX
                : v->get<std::int64_t>() < INT32_MIN || v->get<std::int64_t>() > INT32_MAX)
            fail(key, "the integer is out of range");
        return v->get<int>();
    }
    std::optional<float> number(const std::string& key) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        if (!isFloat(*v)) fail(key, "expected a number");
        return v->get<float>();
    }
    std::optional<std::uint8_t> byte(const std::string& key) const {
        auto i = integer(key);
        if (!i) return std::nullopt;
        if (*i < 0 || *i > 255) fail(key, "expected an integer from 0 to 255");
        return static_cast<std::uint8_t>(*i);
    }
    // An array of `n` numbers.
    std::optional<std::vector<float>> numbers(const std::string& key, std::size_t n,
                                              const char* shape) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        bool ok = v->is_array() && v->size() == n;
        // ok ends the loop at the first bad element and keeps it from indexing a value that is no
        // array or is too short.
        for (std::size_t i = 0; ok && i < n; ++i) ok = isFloat((*v)[i]);
        if (!ok) fail(key, std::string("expected ") + shape);
        std::vector<float> out;
        for (const auto& e : *v) out.push_back(e.get<float>());
        return out;
    }
    std::optional<Vec2> vec2(const std::string& key) const {
        auto v = numbers(key, 2, "[x, y]");
        return v ? std::optional<Vec2>(Vec2((*v)[0], (*v)[1])) : std::nullopt;
    }
    std::optional<Size> size(const std::string& key) const {
        auto v = numbers(key, 2, "[width, height]");
        // Zero is allowed. Only sizes get this check; rect takes negative numbers as they are.
        if (v && ((*v)[0] < 0 || (*v)[1] < 0)) fail(key, "a size cannot be negative");
        return v ? std::optional<Size>(Size((*v)[0], (*v)[1])) : std::nullopt;
    }
    std::optional<Rect> rect(const std::string& key) const {
        auto v = numbers(key, 4, "[x, y, width, height]");
        return v ? std::optional<Rect>(Rect((*v)[0], (*v)[1], (*v)[2], (*v)[3])) : std::nullopt;
    }
    std::optional<Color3B> color(const std::string& key) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        bool ok = v->is_array() && v->size() == 3;
        // A huge unsigned value turns negative as int64_t, so the test against 0 refuses it too.
        for (std::size_t i = 0; ok && i < 3; ++i)
            ok = (*v)[i].is_number_integer() && (*v)[i].get<std::int64_t>() >= 0 &&
                 (*v)[i].get<std::int64_t>() <= 255;
        if (!ok) fail(key, "expected [r, g, b] with integers from 0 to 255");
        return Color3B((*v)[0].get<std::uint8_t>(), (*v)[1].get<std::uint8_t>(),
                       (*v)[2].get<std::uint8_t>());
    }

  private:
    // A reference into the parsed document, so the json must outlive this object; loadFromString
    // holds it until the tree is built.
    const json& o_;
    std::string path_;
};

// The callers leave scale9 uninitialised, so it has to be assigned here. A size is checked even
// when scale9 is false, although the callers then ignore it.
void readScale9(const Fields& f, bool& scale9, std::optional<Rect>& insets,
                std::optional<Size>& size) {
    scale9 = f.boolean("scale9").value_or(false);
    insets = f.rect("capInsets");
    size = f.size("size");
}

// Creates the widget and reads the keys of its own type; readWidget adds the common ones. The
// ImageView and Button branches read all their own keys before creating anything, so a fault in
// one of those comes before any of the widget's images is loaded.
std::shared_ptr<Widget> makeWidget(const Fields& f, const std::string& type) {
    if (type == "Panel") {
        auto p = Panel::create(f.size("size").value_or(Size()));
        auto bg = f.color("backgroundColor");
        auto bgOpacity = f.byte("backgroundOpacity");
        // backgroundOpacity counts only together with backgroundColor, but a bad value is a fault
        // either way.
        if (bg) p->setBackgroundColor(*bg, bgOpacity.value_or(255));
        if (auto image = f.string("image")) p->setBackgroundImage(*image);
        return p;
    }
    if (type == "ImageView") {
        bool scale9;
        std::optional<Rect> insets;
        std::optional<Size> size;
        readScale9(f, scale9, insets, size);
        auto image = f.string("image");
        auto v = ImageView::create();
        v->setScale9Enabled(scale9);
        if (insets) v->setCapInsets(*insets);
        if (image) v->loadTexture(*image);
        // Comes after the load, which may have set the image's own size. Without scale9 the size
        // key has no effect.
        if (scale9 && size) v->setContentSize(*size);
        return v;
    }
    if (type == "Button") {
        auto normal = f.string("normal");
        if (!normal) f.fail("normal", "a Button needs its \"normal\" image");
        auto pressed = f.string("pressed");
        auto disabled = f.string("disabled");
        bool scale9;
        std::optional<Rect> insets;
        std::optional<Size> size;
        readScale9(f, scale9, insets, size);
        auto title = f.string("title");
        auto titleFont = f.string("titleFont");
        auto titleSize = f.number("titleFontSize");
        auto titleColor = f.color("titleColor");
        auto b = Button::create(*normal, pressed.value_or(""), disabled.value_or(""));
        b->setScale9Enabled(scale9);
        if (insets) b->setCapInsets(*insets);
        if (scale9 && size) b->setContentSize(*size);
        // Font and size go in while the title is still empty, so the label is built once, by
        // setTitleText, with the final values.
        if (titleFont) b->setTitleFontName(*titleFont);
        if (titleSize) b->setTitleFontSize(*titleSize);
        if (titleColor) b->setTitleColor(*titleColor);
        if (title) b->setTitleText(*title);
        return b;
    }
    if (type == "Text") {
        auto text = f.string("text").value_or("");
        auto font = f.string("font").value_or("Arial");
        auto size = f.number("fontSize").value_or(24);
        if (size <= 0) f.fail("fontSize", "expected a size above 0");
        return Text::create(text, font, size);
    }
    if (type == "TextBMFont") {
        auto text = f.string("text").value_or("");
        auto fnt = f.string("fnt");
        // Without a font file the widget is still made and keeps its text, so the key is optional.
        if (!fnt) {
            auto t = std::make_shared<TextBMFont>();
            t->setString(text);
            return t;
        }
        return TextBMFont::create(text, *fnt);
    }
    if (type == "ListView") {
        auto l = ListView::create();
        if (auto size = f.size("size")) l->setContentSize(*size);
        if (auto margin = f.number("itemsMargin")) l->setItemsMargin(*margin);
        return l;
    }
    throw Fault{f.at("type"), "unknown widget type \"" + type +
                                  "\" (known: Panel, ImageView, Button, Text, TextBMFont, "
                                  "ListView)"};
}

// The recursion is bounded because parseJson refuses deep nesting, and each widget level uses two
// JSON levels, the array and the object. Paths grow on the way down, as in root.children[2].pos.
std::shared_ptr<Widget> readWidget(const json& node, const std::string& path) {
    if (!node.is_object()) throw Fault{path, "expected a widget object"};
    Fields f(node, path);
    auto type = f.string("type");
    if (!type) f.fail("type", "every widget needs a \"type\"");
    auto w = makeWidget(f, *type);

    // These come after creation, so a key that is present overrides what the constructor or the
    // type's own keys set. An absent name, position or anchor leaves the widget's default.
    if (auto v = f.string("name")) w->setName(*v);
    if (auto v = f.integer("tag")) w->setTag(*v);
    if (auto v = f.vec2("pos")) w->setPosition(*v);
    if (auto v = f.vec2("anchor")) w->setAnchorPoint(*v);
    if (auto v = f.vec2("scale")) {
        w->setScaleX(v->x);
        w->setScaleY(v->y);
    }
    if (auto v = f.boolean("visible")) w->setVisible(*v);
    if (auto v = f.integer("z")) w->setLocalZOrder(*v);
    if (auto v = f.byte("opacity")) w->setOpacity(*v);
    if (auto v = f.color("color")) w->setColor(*v);
    w->setTouchEnabled(f.boolean("touchEnabled").value_or(*type == "Button"));

    if (const json* children = f.find("children")) {
        if (!children->is_array()) f.fail("children", "expected an array of widgets");
        for (std::size_t i = 0; i < children->size(); ++i)
            w->addChild(
                readWidget((*children)[i], f.at("children") + "[" + std::to_string(i) + "]"));
    }
    return w;
}

std::shared_ptr<Widget> readDocument(const json& doc) {
    if (!doc.is_object()) throw Fault{"(top)", "expected an object with \"root\""};
    Fields top(doc, "");
    // The contains test comes first because operator[] on a const json must not be given a missing
    // key. An absent version is accepted; a present one has to be the integer 1, so 1.0 and "1"
    // are refused.
    if (const json* v = doc.contains("version") ? &doc["version"] : nullptr;
        v && !(v->is_number_integer() && v->get<std::int64_t>() == 1))
        throw Fault{"version", "only version 1 is understood; write the layout as version 1"};
    if (doc.contains("designSize")) {
        const json& d = doc["designSize"];
        if (!(d.is_array() && d.size() == 2 && d[0].is_number() && d[1].is_number()))
            throw Fault{"designSize", "expected [width, height]"};
    }
    if (!doc.contains("root")) throw Fault{"root", "the layout has no \"root\" widget"};
    return readWidget(doc["root"], "root");
}

// Why text that parseJson refused was refused, for the error line. Walks the text without
// building a document, so deep nesting costs nothing here either.
std::string whyNotJson(const std::string& text) {
    // The handlers return true to go on and drop the value; only parse_error keeps something, the
    // message, and stops the walk.
    struct Sax : nlohmann::json_sax<json> {
        std::string error;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return true; }
        bool key(string_t&) override { return true; }
        bool end_object() override { return true; }
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t, const std::string&,
                         const nlohmann::detail::exception& e) override {
            error = e.what();
            return false;
        }
    } sax;
    json::sax_parse(text, &sax);
    // With no syntax error found, the depth limit is taken as the cause.
    if (!sax.error.empty()) return "is not valid JSON (" + sax.error + ")";
    return "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

}  // namespace

std::shared_ptr<Widget> LayoutReader::loadFromString(const std::string& text,
                                                     const std::string& nameForErrors) {
    std::optional<json> doc = parseJson(text);
    if (!doc) {
        Log::error("layout \"" + nameForErrors + "\" " + whyNotJson(text) +
                   "; fix the file or export it again");
        return nullptr;
    }
    // Only Fault is handled; other exceptions, such as a failed allocation, pass on to the caller.
    try {
        return readDocument(*doc);
    } catch (const Fault& fault) {
        Log::error("layout \"" + nameForErrors + "\" at " + fault.path + ": " + fault.message);
        return nullptr;
    }
}

std::shared_ptr<Widget> LayoutReader::load(const std::string& file) {
    std::string path;
    // Without a Director the path stays empty and the file is reported as not found.
    if (Director* d = Director::current()) path = d->fullPathFor(file);
    if (path.empty()) {
        Log::error("layout \"" + file +
                   "\" not found in the resource search paths; check its name and res/");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. Streaming an empty file sets the fail bit on text,
    // not on in, so empty text goes on to the parser.
    if (!in) {
        Log::error("layout \"" + file + "\" cannot be read from " + path);
        return nullptr;
    }
    return loadFromString(text.str(), file);
}

}  // namespace engine::ui
