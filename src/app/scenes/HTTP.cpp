#include "app/scenes/HTTP.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/MyApp.h"
#include "app/scenes/DeviceInfo.h"
#include "app/scenes/GameScene.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeOut.h"
#include "engine/action/FadeTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Clock.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/Files.h"
#include "engine/platform/Md5.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

using engine::HttpClient;
using nlohmann::json;

namespace {

constexpr int kFailedToComplete = 10000;
constexpr int kNot200 = 10001;
constexpr int kNotJson = 10002;
constexpr std::size_t kSmallBody = 1024;

json failure(int code) {
    return {{"status", false}, {"statusCode", code}};
}

// What a log line holds of text from a server: a reply can be a megabyte, and its dump with
// one blank of indent per level many times that.
constexpr std::size_t kLogLimit = 4096;

// The length of a cut that ends on a whole UTF-8 character.
std::size_t characterCut(std::string_view text, std::size_t limit) {
    std::size_t cut = std::min(limit, text.size());
    // Back off continuation bytes (10xxxxxx) so that no character is split.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// The text itself, or its first kLogLimit bytes and a note of how many more there were.
std::string forLog(std::string_view text, std::size_t total) {
    if (total <= kLogLimit) return std::string(text);
    const std::size_t cut = characterCut(text, kLogLimit);
    return std::string(text.substr(0, cut)) + "... [" + std::to_string(total - cut) +
           " more bytes cut]";
}

std::string forLog(std::string_view text) {
    return forLog(text, text.size());
}

// Appends at most `room` bytes of piece to out (plus a few, so that a cut may end on a
// character); returns piece's whole length.
std::size_t put(std::string& out, std::size_t room, std::string_view piece) {
    if (out.size() < room) out.append(piece.substr(0, room - out.size() + 4));
    return piece.size();
}

// Appends text as a JSON string, as put() does; once out is full, plain text is only counted.
std::size_t putQuoted(std::string& out, std::size_t room, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    if (out.size() >= room && plain) return text.size() + 2;
    return put(out, room, json(text).dump(-1, ' ', false, json::error_handler_t::replace));
}

// Writes value into out as value.dump(1, ' ', false, replace) would, but no further than room,
// and returns the length of the whole dump. The documents here are depth-limited, so the
// recursion is shallow; only the indent is counted without being written.
std::size_t dumpInto(std::string& out, std::size_t room, const json& value, std::size_t depth) {
    const bool object = value.is_object();
    if (value.is_string()) return putQuoted(out, room, value.get_ref<const std::string&>());
    if (!(object || value.is_array())) return put(out, room, value.dump());
    if (value.empty()) return put(out, room, object ? "{}" : "[]");
    std::size_t total = put(out, room, object ? "{\n" : "[\n");
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) total += put(out, room, ",\n");
        first = false;
        total += depth + 1;
        if (out.size() < room) out.append(std::min(depth + 1, room - out.size()), ' ');
        if (object) total += putQuoted(out, room, it.key()) + put(out, room, ": ");
        total += dumpInto(out, room, *it, depth + 1);
    }
    total += 1 + depth + 1;
    if (out.size() < room) out += '\n' + std::string(depth, ' ') + (object ? '}' : ']');
    return total;
}

// A debug dump of a value for the log: JSON text with one blank of indent per level and bytes
// that are not UTF-8 replaced, cut like any text from a server.
std::string dumpValue(const json& value) {
    std::string out;
    const std::size_t total = dumpInto(out, kLogLimit, value, 0);
    return forLog(out, total);
}

// Decoding happens on the frame thread, and its time and memory follow the pixel count, not the
// file's size: a small PNG can claim a vast area. The overlay shows the image one pixel to a
// design unit, and the largest design area (768 x 1024) is below a million units.
constexpr std::uint64_t kMaxImagePixels = 1024 * 1024;

// Why the file at path cannot be shown as a promotion image, judged by its first bytes (the
// PNG signature and the header's size); empty when it may be one.
std::string imageProblem(const std::string& path) {
    unsigned char head[24] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    static constexpr unsigned char kSignature[12] = {0x89, 'P',  'N', 'G', '\r', '\n',
                                                     0x1a, '\n', 0,   0,   0,    13};
    if (in.gcount() < static_cast<std::streamsize>(sizeof head) ||
        !std::equal(std::begin(kSignature), std::end(kSignature), head) ||
        std::string_view(reinterpret_cast<const char*>(head) + 12, 4) != "IHDR")
        return "is not a PNG image";
    auto word = [&](int at) {
        return std::uint64_t{head[at]} << 24 | std::uint64_t{head[at + 1]} << 16 |
               std::uint64_t{head[at + 2]} << 8 | head[at + 3];
    };
    const std::uint64_t width = word(16), height = word(20);
    if (width == 0 || height == 0 || width * height > kMaxImagePixels)
        return "is " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels, which a promotion image cannot be (1 to " +
               std::to_string(kMaxImagePixels) + " pixels)";
    return {};
}

std::string text(const json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The UI root of a scene of the game, where it has one.
engine::Node* uiRootOf(engine::Scene& scene) {
    auto* ours = dynamic_cast<GameScene*>(&scene);
    return ours ? ours->uiRoot() : nullptr;
}

}  // namespace

HTTP::HTTP() {
    // The endpoints follow the platform kind; one client is made per process.
    const AppContext& ctx = app->context();
    const std::string path =
        app->native().isAndroid() ? "/corvane/Network_android.php" : "/corvane/Network.php";
    HTTP_URL_POST_IP = "http://" + ctx.settings.promotionServer + path;
    HTTP_URL_POST_DOMAIN = "http://" + ctx.settings.promotionFallbackHost + path;
    HTTP_SIG = ctx.settings.signatureSalt;
    _url_post = HTTP_URL_POST_IP;

    // The daily reset: a new day of the year starts the rotation from the list's front.
    engine::Preferences& prefs = app->context().prefs;
    const engine::LocalDate today = app->context().clock.localDate();
    const json stored = engine::parseJson(prefs.getString("curDate", "{}")).value_or(nullptr);
    const bool sameDay = stored.is_object() && stored.contains("yday") &&
                         stored["yday"].is_number_integer() &&
                         stored["yday"].get<int>() == today.yearDay;
    if (!sameDay) {
        prefs.setInteger("curImgId", -1);
        prefs.setString("curDate", json{{"year", today.year},
                                        {"month", today.month},
                                        {"day", today.day},
                                        {"hour", today.hour},
                                        {"min", today.minute},
                                        {"sec", today.second},
                                        {"wday", today.weekDay},
                                        {"yday", today.yearDay},
                                        {"isdst", false}}
                                       .dump());
    }
    _curAppName = DeviceInfo::getPackageName();
}

HTTP::~HTTP() {
    if (_handleWaitForReplace)
        if (engine::Director* d = engine::Director::current())
            d->scheduler().cancel(*_handleWaitForReplace);
}

std::string HTTP::signature(int requestId) {
    return engine::Md5::hex(std::to_string(requestId) + HTTP_SIG);
}

// ---------------------------------------------------------------- the wire

void HTTP::sendRequest(const std::string& mode, const std::string& url, const json& fields,
                       Callback callback) {
    if (!fields.is_object()) {
        engine::Log::error("Http:sendRequest method parameter is not a table object");
        return;
    }
    HttpClient* client = app->context().http;
    if (!client) {
        engine::Log::error("Http:sendRequest: this program has no HTTP client");
        return;
    }
    HttpClient::Fields form;
    for (auto& [name, value] : fields.items())
        form.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    // The POSTs answer with the app list (or the short click reply), the GET with an image;
    // a reply past its cap fails like a lost connection.
    const Settings& settings = app->context().settings;
    HttpClient::Request request;
    if (mode == "POST") {
        request.method = HttpClient::Method::Post;
        request.url = url;
        request.fields = std::move(form);
        request.maxBytes = settings.promotionListMaxBytes;
    } else {
        // The query ends with "&". Values are percent-encoded, so that a value cannot change
        // what the address asks for; the server reads the same text.
        request.url = url + "?";
        for (auto& [name, value] : form)
            request.url += name + "=" + HttpClient::escape(value) + "&";
        request.maxBytes = settings.promotionImageMaxBytes;
    }
    request.callback = [this, callback, post = mode == "POST"](const HttpClient::Event& e) {
        resolveHttpResult(post ? "POST" : "GET", e, callback);
    };
    client->send(std::move(request));
}

void HTTP::resolveHttpResult(const std::string& mode, const HttpClient::Event& event,
                             const Callback& callback) {
    if (mode == "GET") {
        callback(Outcome{nullptr, &event});
        return;
    }
    if (event.kind == HttpClient::EventKind::Progress) return;
    if (event.kind != HttpClient::EventKind::Completed) {
        engine::Log::plain("发起请求失败：" + std::to_string(event.errorCode) + "," +
                           event.errorMessage);
        callback(Outcome{failure(kFailedToComplete)});
        return;
    }
    if (event.statusCode != 200) {
        engine::Log::plain("请求结束，但没有返回 200 响应代码，错误码为：" +
                           std::to_string(event.statusCode));
        callback(Outcome{failure(kNot200)});
        return;
    }
    // Nesting past the reader's limit counts as not JSON, so no reply can recurse deeply.
    std::optional<json> reply = engine::parseJson(event.text);
    if (!reply || !(reply->is_object() || reply->is_array())) {
        engine::Log::plain(forLog(event.text));
        callback(Outcome{failure(kNotJson)});
        return;
    }
    callback(Outcome{std::move(*reply)});
}

void HTTP::GetAppList() {
    _retryTimes = 0;
    std::function<void()> send = [this] {
        json fields = {{"reqestId", std::to_string(REQ_GETAPPLIST)},
                       {"phonemodel", DeviceInfo::getDeviceId()},
                       {"sig", signature(REQ_GETAPPLIST)}};
        engine::Log::plain("send GetAppList");
        sendRequest("POST", _url_post, fields, [this](const Outcome& o) {
            const json& reply = o.reply;
            if (reply.is_object() && reply.contains("msg"))
                engine::Log::plain(dumpValue(reply["msg"]));
            const bool ok = reply.is_object() && reply.contains("ret") &&
                            reply["ret"].is_number() && reply["ret"] == 0;
            if (ok) {
                _appList.clear();
                if (reply.contains("msg") && reply["msg"].is_array())
                    for (auto& entry : reply["msg"]) _appList.push_back(entry);
                _retryTimes = 0;
                showPush();
                return;
            }
            engine::Log::plain("retry 93");
            if (_retryTimes >= 2 * REQ_RETRY_TIMES) return;
            ++_retryTimes;
            if (_retryTimes > REQ_RETRY_TIMES) _url_post = HTTP_URL_POST_DOMAIN;
            GetAppListRetry_();
        });
    };
    GetAppListRetry_ = send;
    send();
}

void HTTP::getFile(const std::string& url, const std::string& filename,
                   std::function<void()> callback) {
    json fields = {{"reqestId", std::to_string(REQ_DOWNLOADFILE)},
                   {"phonemodel", DeviceInfo::getDeviceId()},
                   {"filename", filename},
                   {"sig", signature(REQ_DOWNLOADFILE)}};
    sendRequest("GET", url, fields, [this, url, filename, callback](const Outcome& o) {
        if (o.event) callback1(*o.event, filename, callback, url);
    });
}

void HTTP::callback1(const HttpClient::Event& event, const std::string& filename,
                     const std::function<void()>& callback, const std::string& url) {
    char line[512];
    switch (event.kind) {
        case HttpClient::EventKind::Progress:
            if (event.errorCode != 0) {
                std::snprintf(line, sizeof line,
                              "REQUEST - getErrorCode() = %d, getErrorMessage() = %s",
                              event.errorCode, event.errorMessage.c_str());
                engine::Log::plain(line);
            }
            return;
        case HttpClient::EventKind::Completed: {
            if (event.statusCode != 200) {
                std::snprintf(line, sizeof line, "REQUEST - getResponseStatusCode() = %ld",
                              event.statusCode);
                engine::Log::plain(line);
                engine::Log::plain("REQUEST - getResponseHeadersString() =\n" +
                                   forLog(event.headersText));
                if (_retryTimes >= REQ_RETRY_TIMES) return;
                ++_retryTimes;
                getFile(url, filename, callback);
                return;
            }
            const std::size_t size = event.text.size();
            if (size > kSmallBody) {
                engine::Files& files = app->context().files;
                (void)files.writeText(files.writablePath() + filename, event.text);
            } else if (size < kSmallBody) {
                engine::Log::plain(dumpValue(event.text));
            }
            if (callback) callback();
            return;
        }
        case HttpClient::EventKind::Failed: return;
    }
}

void HTTP::addAppTimes() {
    json fields = {{"reqestId", std::to_string(REQ_ADDCLICKTIMES)},
                   {"phonemodel", DeviceInfo::getDeviceId()},
                   {"appName", _curAppName.value_or("")},
                   {"sig", signature(REQ_ADDCLICKTIMES)}};
    sendRequest("POST", _url_post, fields, [](const Outcome& o) {
        if (o.reply.is_object() && o.reply.contains("ret") && o.reply["ret"] == 0)
            engine::Log::plain("Add times success.");
        else
            engine::Log::plain(dumpValue(o.reply));
    });
}

// ---------------------------------------------------------------- the rotation and the cache

std::optional<std::string> HTTP::getName(const std::string& imgName) const {
    const std::string token = app->context().device.language == "zh" ? "cn" : "en";
    const std::size_t slash = imgName.find('/', 1);
    const std::size_t dot = imgName.find('.');
    if (slash == std::string::npos || dot == std::string::npos) return std::nullopt;
    const std::string base =
        dot > slash ? imgName.substr(slash + 1, dot - slash - 1) : std::string();
    const std::string name = base + "_" + token + "." + imgName.substr(dot + 1);
    // The file always lies directly in the writable directory.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return std::nullopt;
    return name;
}

void HTTP::showPush() {
    if (_appList.empty()) {
        engine::Log::error("Down file list is null!");
        return;
    }
    engine::Preferences& prefs = app->context().prefs;
    const int n = static_cast<int>(_appList.size());
    auto pick = [n](int c) { return ((c % n) + n) % n + 1; };
    int c = prefs.getInteger("curImgId", -1) + 1;
    prefs.setInteger("curImgId", c);
    _id = pick(c);
    const std::string own = _curAppName.value_or("");
    auto appName = [this](int id) {
        return text(_appList[static_cast<std::size_t>(id - 1)], "appName");
    };
    auto isOwn = [&](int id) {
        const json& entry = _appList[static_cast<std::size_t>(id - 1)];
        return _curAppName && entry.is_object() && entry.contains("appName") &&
               entry["appName"].is_string() && entry["appName"] == *_curAppName;
    };
    if (isOwn(_id)) {
        ++c;
        prefs.setInteger("curImgId", c);
        _id = pick(c);
        engine::Log::plain(forLog(appName(_id) + "\t" + own));
    }
    engine::Log::plain(forLog(appName(_id) + "\t" + own));

    const json& entry = _appList[static_cast<std::size_t>(_id - 1)];
    auto name = getName(text(entry, "imgName"));
    if (!name) return;
    engine::Files& files = app->context().files;
    const std::string path = files.writablePath() + *name;
    engine::Log::plain(forLog(std::to_string(_id) + " \t " + path));
    if (files.isFileExist(path)) {
        createImg(path);
        return;
    }
    engine::Log::plain("retry 250");
    if (_retryTimes >= REQ_RETRY_TIMES) return;
    const std::string link = text(entry, "downFileLink");
    if (link.empty()) return;
    prefs.setInteger("curImgId", c - 1);
    ++_retryTimes;
    getFile(link, *name, [this] { showPush(); });
}

// ---------------------------------------------------------------- the overlay

void HTTP::pause(engine::Node& node) {
    node.pause();
    for (auto& child : std::vector<std::shared_ptr<engine::Node>>(node.children())) pause(*child);
}

void HTTP::resume(engine::Node& node) {
    node.resume();
    for (auto& child : std::vector<std::shared_ptr<engine::Node>>(node.children())) resume(*child);
}

void HTTP::createImg(const std::string& path) {
    engine::Director& director = app->director();
    if (_handleWaitForReplace) director.scheduler().cancel(*_handleWaitForReplace);
    _handleWaitForReplace.reset();
    if (director.isReplacePending()) {
        _handleWaitForReplace =
            director.scheduler().schedule([this, path](float) { createImg(path); }, 0);
        return;
    }
    // A file that cannot be a promotion image (a server's error page) goes before the screen
    // darkens; one that passes this look may still fail to decode, at the end of the fade-in.
    if (const std::string problem = imageProblem(path); !problem.empty()) {
        dropImage(path, problem);
        return;
    }
    _retryTimes = 0;
    engine::Scene* scene = director.runningScene();
    if (!scene) {
        engine::Log::error("HTTP:createImg running scene is nil!");
        return;
    }
    engine::Log::plain("##### " + scene->name());
    pausedTimers_ = director.scheduler().pauseAllTimers();
    pause(*scene);
    app->native().hideAds();
    _curShowImg = engine::LayerColor::create({0, 0, 0, 0}, app->width(), app->height());
    scene->addChild(_curShowImg, 1000000);
    _curShowImg->runAction(
        engine::Sequence::create({engine::FadeTo::create(0.5, 180),
                                  engine::CallFunc::create([this, path] { showImage(path); })}));
}

void HTTP::dropImage(const std::string& path, const std::string& problem) {
    // A file that does not load never will, so it leaves the cache: the next launch that picks
    // this entry downloads it again.
    std::error_code error;
    std::filesystem::remove(path, error);
    engine::Log::error(
        forLog("the promotion image " + path + " " + problem + "; " +
               (error ? "it could not be deleted (" + error.message() + ")" : "it is deleted")));
}

void HTTP::showImage(const std::string& path) {
    if (!_curShowImg) return;
    const std::string problem = imageProblem(path);
    auto image = problem.empty() ? engine::Sprite::create(path) : nullptr;
    if (!image || !image->texture()) {
        // Without an image there is nothing to answer; the game must not stay paused.
        dropImage(path, problem.empty() ? "does not decode" : problem);
        removeCallback();
        return;
    }
    const float cx = app->cx(), cy = app->cy();
    const float w = image->contentSize().width, h = image->contentSize().height;
    image->setPosition(cx, cy);
    engine::TouchListener touch;
    touch.swallow = true;
    engine::Sprite* raw = image.get();
    touch.onBegan = [raw](const engine::Touch& t) { return raw->containsWorldPoint(t.location); };
    touch.onEnded = [this](const engine::Touch&) { RemoveLy(true); };
    image->setTouchListener(std::move(touch));

    constexpr float inset = 140.f / 3;
    auto no = engine::ui::Button::create("buttonNo.png", "buttonNo.png");
    no->setScale(0.5f);
    no->setPosition(cx - w / 2 + inset, cy - h / 2 + inset);
    no->addClickEventListener([this](engine::ui::Widget*) { RemoveLy(false); });
    auto yes = engine::ui::Button::create("buttonYes.png", "buttonYes.png");
    yes->setScale(0.5f);
    yes->setPosition(cx + w / 2 - inset, cy - h / 2 + inset);
    yes->addClickEventListener([this](engine::ui::Widget*) { RemoveLy(true); });

    _curShowImg->addChild(image);
    _curShowImg->addChild(no);
    _curShowImg->addChild(yes);
}

void HTTP::RemoveLy(bool immediately) {
    if (!_curShowImg) return;
    if (immediately) {
        if (_id < 1 || _id > static_cast<int>(_appList.size())) return;
        const json& entry = _appList[static_cast<std::size_t>(_id - 1)];
        const std::string link =
            text(entry, app->native().isAndroid() ? "link_android" : "link_ios");
        engine::Log::plain(forLog(link));
        app->openUrl(link);
        return;
    }
    for (auto& child : _curShowImg->children()) child->runAction(engine::FadeOut::create(0.5));
    _curShowImg->runAction(engine::FadeOut::create(0.5));
    _curShowImg->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5), engine::CallFunc::create([this] { removeCallback(); })}));
}

void HTTP::removeCallback() {
    if (_curShowImg) {
        _curShowImg->removeFromParent();
        _curShowImg.reset();
    }
    engine::Director& director = app->director();
    engine::Scene* scene = director.runningScene();
    if (!scene) {
        engine::Log::error("HTTP:gotoLink running scene is nil!");
        return;
    }
    resume(*scene);
    director.scheduler().resumeTimers(pausedTimers_);
    pausedTimers_.clear();
    engine::Node* root = uiRootOf(*scene);
    if (root && root->name() == "HideAds") return;
    app->native().showAds();
}
