/*
 * Joins the promotion parts into one flow. GetAppList fills _appList and calls showPush, which
 * takes the next entry and either shows its cached image or downloads it and runs again. The
 * overlay's answer comes back to RemoveLy, which opens the entry's link or fades the overlay out.
 * The reference members are aliases into the parts, so writing to one changes the part's own
 * state.
 */
#include "app/promo/HTTP.h"

#include "app/MyApp.h"
#include "app/promo/DeviceInfo.h"
#include "app/promo/PromoImageCache.h"
#include "app/promo/ServerText.h"
#include "engine/base/Log.h"

using nlohmann::json;

// The hooks reach _retryTimes through this only when called; it is bound after overlay_ is built,
// so they must not run during construction. The first one clears the count once an image passes
// its check.
HTTP::HTTP() : overlay_({[this] { _retryTimes = 0; }, [this](bool yes) { RemoveLy(yes); }}) {
    _curAppName = DeviceInfo::getPackageName();
}

HTTP::~HTTP() = default;

std::string HTTP::signature(int requestId) {
    return PromoRequests::signature(requestId, HTTP_SIG);
}

// ---------------------------------------------------------------- the wire

void HTTP::sendRequest(const std::string& mode, const std::string& url, const json& fields,
                       Callback callback) {
    PromoRequests::send(mode, url, fields, std::move(callback));
}

void HTTP::resolveHttpResult(const std::string& mode, const engine::HttpClient::Event& event,
                             const Callback& callback) {
    PromoRequests::resolve(mode, event, callback);
}

void HTTP::GetAppList() {
    protocol_.fetchList([this](std::vector<json> list) {
        _appList = std::move(list);
        showPush();
    });
}

void HTTP::getFile(const std::string& url, const std::string& filename,
                   std::function<void()> callback) {
    protocol_.download(url, filename, std::move(callback));
}

void HTTP::callback1(const engine::HttpClient::Event& event, const std::string& filename,
                     const std::function<void()>& callback, const std::string& url) {
    protocol_.onDownloadEvent(event, filename, callback, url);
}

void HTTP::addAppTimes() {
    protocol_.countClick(_curAppName);
}

// ---------------------------------------------------------------- the rotation and the cache

std::optional<std::string> HTTP::getName(const std::string& imgName) const {
    return PromoImageCache::localName(imgName);
}

void HTTP::showPush() {
    if (_appList.empty()) {
        engine::Log::error("Down file list is null!");
        return;
    }
    const json& entry = rotation_.next(_curAppName);
    auto name = getName(PromoRotation::field(entry, "imgName"));
    // An image name that yields no local file name ends this turn without a download or a counted
    // retry.
    if (!name) return;
    const std::string path = PromoImageCache::pathOf(*name);
    engine::Log::plain(ServerText::forLog(std::to_string(_id) + " \t " + path));
    if (PromoImageCache::has(path)) {
        createImg(path);
        return;
    }
    engine::Log::plain("retry 250");
    // The limit ends the loop of download and repeat when the file still is not there afterwards.
    if (_retryTimes >= REQ_RETRY_TIMES) return;
    const std::string link = PromoRotation::field(entry, "downFileLink");
    if (link.empty()) return;
    // Stepping back first lets the repeated showPush pick this same entry again, now to find its
    // file in the cache.
    rotation_.stepBack();
    ++_retryTimes;
    getFile(link, *name, [this] { showPush(); });
}

// ---------------------------------------------------------------- the overlay

void HTTP::createImg(const std::string& path) {
    overlay_.show(path);
}

void HTTP::pause(engine::Node& node) {
    PromoOverlay::pause(node);
}

void HTTP::resume(engine::Node& node) {
    PromoOverlay::resume(node);
}

void HTTP::RemoveLy(bool immediately) {
    // Also guards fadeOut, which uses the layer without a check of its own.
    if (!_curShowImg) return;
    if (!immediately) {
        overlay_.fadeOut();
        return;
    }
    const json* entry = rotation_.current();
    if (!entry) return;
    const std::string link =
        PromoRotation::field(*entry, app->native().isAndroid() ? "link_android" : "link_ios");
    engine::Log::plain(ServerText::forLog(link));
    app->openUrl(link);
}

void HTTP::removeCallback() {
    overlay_.close();
}
