/*
 * Builds and signs the promotion requests and judges their replies, while PromoRequests does the
 * sending. The POSTs go to urlPost_, which starts on the primary host; a list fetch that keeps
 * failing moves it to the fallback, and nothing here moves it back, so later fetches and clicks go
 * there too. The list and the downloads count their repeats in the same retryTimes_, so one
 * shrinks what the other has left. Their callbacks hold a bare this, so the object must outlive
 * its pending requests.
 */
#include "app/promo/PromoProtocol.h"

#include <cstdio>

#include "app/MyApp.h"
#include "app/promo/DeviceInfo.h"
#include "app/promo/PromoImageCache.h"
#include "app/promo/PromoRequests.h"
#include "app/promo/ServerText.h"
#include "engine/base/Log.h"

using engine::HttpClient;
using nlohmann::json;

namespace {

// A download body shorter than this is no image: it is logged instead of kept (one of exactly
// this size is neither).
constexpr std::size_t kSmallBody = 1024;

using Outcome = PromoRequests::Outcome;

}  // namespace

PromoProtocol::PromoProtocol() {
    const AppContext& ctx = app->context();
    const std::string path = app->native().isAndroid() ? kAndroidPath : kPath;
    primaryUrl = "http://" + ctx.settings.promotionServer + path;
    fallbackUrl = "http://" + ctx.settings.promotionFallbackHost + path;
    salt = ctx.settings.signatureSalt;
    urlPost_ = primaryUrl;
}

void PromoProtocol::fetchList(std::function<void(std::vector<json>)> onList) {
    retryTimes_ = 0;
    std::function<void()> send = [this, onList = std::move(onList)] {
        json fields = {{"reqestId", std::to_string(REQ_GETAPPLIST)},
                       {"phonemodel", DeviceInfo::getDeviceId()},
                       {"sig", PromoRequests::signature(REQ_GETAPPLIST, salt)}};
        engine::Log::plain("send GetAppList");
        PromoRequests::send("POST", urlPost_, fields, [this, onList](const Outcome& o) {
            const json& reply = o.reply;
            if (reply.is_object() && reply.contains("msg"))
                engine::Log::plain(ServerText::dumpValue(reply["msg"]));
            // PromoRequests' failure records carry no "ret", so a lost connection, a bad status
            // and an unreadable reply take the same retry path as a refusal by the server.
            const bool ok = reply.is_object() && reply.contains("ret") &&
                            reply["ret"].is_number() && reply["ret"] == 0;
            if (ok) {
                std::vector<json> list;
                // A "ret" of 0 with a "msg" that is no array still counts as success and hands
                // onList an empty list.
                if (reply.contains("msg") && reply["msg"].is_array())
                    for (auto& entry : reply["msg"]) list.push_back(entry);
                // Cleared before onList runs, so that downloads started from it have the whole
                // budget.
                retryTimes_ = 0;
                onList(std::move(list));
                return;
            }
            engine::Log::plain("retry 93");
            // With no downloads in between, failures 1 to 10 repeat on the same host, the 11th
            // raises the count to 11 and switches to the fallback, the 20th causes the last
            // repeat, and the 21st gives up without calling onList.
            if (retryTimes_ >= 2 * REQ_RETRY_TIMES) return;
            ++retryTimes_;
            if (retryTimes_ > REQ_RETRY_TIMES) urlPost_ = fallbackUrl;
            retryList_();
        });
    };
    // Stored before the first send, because the reply's failure path calls retryList_.
    retryList_ = send;
    send();
}

void PromoProtocol::download(const std::string& url, const std::string& filename,
                             std::function<void()> callback) {
    json fields = {{"reqestId", std::to_string(REQ_DOWNLOADFILE)},
                   {"phonemodel", DeviceInfo::getDeviceId()},
                   {"filename", filename},
                   {"sig", PromoRequests::signature(REQ_DOWNLOADFILE, salt)}};
    PromoRequests::send("GET", url, fields, [this, url, filename, callback](const Outcome& o) {
        // A GET passes on the client's events as they come, progress included; the event is
        // borrowed, so it is handled within this call.
        if (o.event) onDownloadEvent(*o.event, filename, callback, url);
    });
}

void PromoProtocol::onDownloadEvent(const HttpClient::Event& event, const std::string& filename,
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
                                   ServerText::forLog(event.headersText));
                // Downloads stop at 10 spent repeats, half of what the list fetch may use, and
                // then end without the callback. A repeat asks the same url again; the fallback
                // host plays no part.
                if (retryTimes_ >= REQ_RETRY_TIMES) return;
                ++retryTimes_;
                download(url, filename, callback);
                return;
            }
            const std::size_t size = event.text.size();
            if (size > kSmallBody) {
                PromoImageCache::store(filename, event.text);
            } else if (size < kSmallBody) {
                // The body turns into a JSON string here, so binary bytes reach the log escaped or
                // replaced.
                engine::Log::plain(ServerText::dumpValue(event.text));
            }
            if (callback) callback();
            return;
        }
        case HttpClient::EventKind::Failed: return;
    }
}

void PromoProtocol::countClick(const std::optional<std::string>& appName) {
    json fields = {{"reqestId", std::to_string(REQ_ADDCLICKTIMES)},
                   {"phonemodel", DeviceInfo::getDeviceId()},
                   {"appName", appName.value_or("")},
                   {"sig", PromoRequests::signature(REQ_ADDCLICKTIMES, salt)}};
    // Captures nothing, so the reply may arrive after this object is gone.
    PromoRequests::send("POST", urlPost_, fields, [](const Outcome& o) {
        if (o.reply.is_object() && o.reply.contains("ret") && o.reply["ret"] == 0)
            engine::Log::plain("Add times success.");
        else
            engine::Log::plain(ServerText::dumpValue(o.reply));
    });
}
