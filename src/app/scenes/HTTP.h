#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "engine/scene/TimerHandle.h"

namespace engine {
class LayerColor;
class Node;
}  // namespace engine

// The cross-promotion client: fetches the maker's app list from the promotion server once per
// launch, picks the next entry (starting again each new day), fetches its image into the
// writable directory unless it is there, and shows it as a modal overlay over the running scene.
class HTTP {
  public:
    static constexpr int REQ_DOWNLOADFILE = 1000;
    static constexpr int REQ_GETAPPLIST = 1001;
    static constexpr int REQ_ADDCLICKTIMES = 1002;
    static constexpr int REQ_RETRY_TIMES = 10;
    // Fixed once, when the first client is made: the endpoints follow the platform kind.
    static inline std::string HTTP_URL_POST_IP;
    static inline std::string HTTP_URL_POST_DOMAIN;
    static inline std::string HTTP_SIG;

    // What a request's callback receives: for a POST the server reply or a failure record
    // ({"status": false, "statusCode": 10000 | 10001 | 10002}); for a GET the client's event.
    struct Outcome {
        nlohmann::json reply;
        const engine::HttpClient::Event* event = nullptr;
    };
    using Callback = std::function<void(const Outcome&)>;

    HTTP();
    ~HTTP();
    HTTP(const HTTP&) = delete;
    HTTP& operator=(const HTTP&) = delete;

    // --- the wire
    void sendRequest(const std::string& mode, const std::string& url, const nlohmann::json& fields,
                     Callback callback);
    void resolveHttpResult(const std::string& mode, const engine::HttpClient::Event& event,
                           const Callback& callback);
    void GetAppList();
    void getFile(const std::string& url, const std::string& filename,
                 std::function<void()> callback);
    // One event of a download; `url` is where a repeat goes.
    void callback1(const engine::HttpClient::Event& event, const std::string& filename,
                   const std::function<void()>& callback, const std::string& url);
    void addAppTimes();
    // The signature of a request id: MD5 of the id's digits followed by the salt.
    static std::string signature(int requestId);

    // --- the rotation and the image cache
    void showPush();
    // The local file name for an "imgName", or nothing (see the rules in the source).
    std::optional<std::string> getName(const std::string& imgName) const;

    // --- the overlay
    void createImg(const std::string& path);
    static void pause(engine::Node& node);
    static void resume(engine::Node& node);
    void RemoveLy(bool immediately);
    void removeCallback();

    std::string _url_post;
    int _retryTimes = 0;
    std::vector<nlohmann::json> _appList;
    int _id = 0;
    std::optional<std::string> _curAppName;
    std::shared_ptr<engine::LayerColor> _curShowImg;
    std::optional<engine::TimerHandle> _handleWaitForReplace;

  private:
    void showImage(const std::string& path);
    // Deletes a cached image that cannot be shown, and logs why.
    void dropImage(const std::string& path, const std::string& problem);
    std::function<void()> GetAppListRetry_;  // sends the list request again
    std::vector<engine::TimerHandle> pausedTimers_;
};
