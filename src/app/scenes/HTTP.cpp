#include "app/scenes/HTTP.h"

#include "app/MyApp.h"
#include "app/scenes/DeviceInfo.h"
#include "app/scenes/GameScene.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeOut.h"
#include "engine/action/FadeTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Clock.h"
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

// A value for the log: JSON text, with bytes that are not UTF-8 replaced.
std::string dumpValue(const json& value) {
    return value.dump(1, ' ', false, json::error_handler_t::replace);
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
    const json stored = json::parse(prefs.getString("curDate", "{}"), nullptr, false);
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
    if (mode == "POST") {
        client->post(url, form, [this, callback](const HttpClient::Event& e) {
            resolveHttpResult("POST", e, callback);
        });
        return;
    }
    // The query ends with "&". Values are percent-encoded, so that a value cannot change what
    // the address asks for; the server reads the same text.
    std::string address = url + "?";
    for (auto& [name, value] : form) address += name + "=" + HttpClient::escape(value) + "&";
    client->get(address, {}, [this, callback](const HttpClient::Event& e) {
        resolveHttpResult("GET", e, callback);
    });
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
    json reply = json::parse(event.text, nullptr, false);
    if (reply.is_discarded() || !(reply.is_object() || reply.is_array())) {
        engine::Log::plain(event.text);
        callback(Outcome{failure(kNotJson)});
        return;
    }
    callback(Outcome{std::move(reply)});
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
                engine::Log::plain("REQUEST - getResponseHeadersString() =\n" + event.headersText);
                if (_retryTimes >= REQ_RETRY_TIMES) return;
                ++_retryTimes;
                getFile(url, filename, callback);
                return;
            }
            const std::size_t size = event.text.size();
            if (size > kSmallBody) {
                engine::Files& files = app->context().files;
                std::vector<std::uint8_t> bytes(event.text.begin(), event.text.end());
                (void)files.writeBytes(files.writablePath() + filename, bytes);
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
        engine::Log::plain(appName(_id) + "\t" + own);
    }
    engine::Log::plain(appName(_id) + "\t" + own);

    const json& entry = _appList[static_cast<std::size_t>(_id - 1)];
    auto name = getName(text(entry, "imgName"));
    if (!name) return;
    engine::Files& files = app->context().files;
    const std::string path = files.writablePath() + *name;
    engine::Log::plain(std::to_string(_id) + " \t " + path);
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

void HTTP::showImage(const std::string& path) {
    if (!_curShowImg) return;
    auto image = engine::Sprite::create(path);
    if (!image->texture()) {
        // Without an image there is nothing to answer; the game must not stay paused.
        engine::Log::error("the promotion image " + path +
                           " does not load; the promotion is taken down");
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
        engine::Log::plain(link);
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
