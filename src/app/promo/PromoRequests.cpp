#include "app/promo/PromoRequests.h"

#include <optional>

#include "app/MyApp.h"
#include "app/promo/ServerText.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/platform/Md5.h"

using engine::HttpClient;
using nlohmann::json;

namespace {

json failure(int code) {
    return {{"status", false}, {"statusCode", code}};
}

}  // namespace

std::string PromoRequests::signature(int requestId, const std::string& salt) {
    return engine::Md5::hex(std::to_string(requestId) + salt);
}

void PromoRequests::send(const std::string& mode, const std::string& url, const json& fields,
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
        // The query ends with "&". It is encoded as the client encodes a form, so that a value
        // cannot change what the address asks for; the server reads the same text.
        std::string query = HttpClient::encodeForm(form);
        if (!query.empty()) query += '&';
        request.url = url + "?" + query;
        request.maxBytes = settings.promotionImageMaxBytes;
    }
    request.callback = [callback, post = mode == "POST"](const HttpClient::Event& e) {
        resolve(post ? "POST" : "GET", e, callback);
    };
    client->send(std::move(request));
}

void PromoRequests::resolve(const std::string& mode, const HttpClient::Event& event,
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
        engine::Log::plain(ServerText::forLog(event.text));
        callback(Outcome{failure(kNotJson)});
        return;
    }
    callback(Outcome{std::move(*reply)});
}
