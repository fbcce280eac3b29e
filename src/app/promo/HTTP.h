#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/promo/PromoOverlay.h"
#include "app/promo/PromoProtocol.h"
#include "app/promo/PromoRequests.h"
#include "app/promo/PromoRotation.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/TimerHandle.h"

namespace engine {
class LayerColor;
class Node;
}  // namespace engine

// The cross-promotion client: fetches the maker's app list from the promotion server once per
// launch, picks the next entry (starting again each new day), fetches its image into the
// writable directory unless it is there, and shows it as a modal overlay over the running scene.
// The work is done by its parts (PromoProtocol over PromoRequests, PromoRotation,
// PromoImageCache, PromoOverlay, DeviceInfo); this class joins them and keeps the names the
// client has always had.
class HTTP {
  public:
    static constexpr int REQ_DOWNLOADFILE = PromoProtocol::REQ_DOWNLOADFILE;
    static constexpr int REQ_GETAPPLIST = PromoProtocol::REQ_GETAPPLIST;
    static constexpr int REQ_ADDCLICKTIMES = PromoProtocol::REQ_ADDCLICKTIMES;
    static constexpr int REQ_RETRY_TIMES = PromoProtocol::REQ_RETRY_TIMES;
    // Fixed when a client is made: the endpoints follow the platform kind.
    static inline std::string& HTTP_URL_POST_IP = PromoProtocol::primaryUrl;
    static inline std::string& HTTP_URL_POST_DOMAIN = PromoProtocol::fallbackUrl;
    static inline std::string& HTTP_SIG = PromoProtocol::salt;

    using Outcome = PromoRequests::Outcome;
    using Callback = PromoRequests::Callback;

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
    // The next entry: its cached image goes up, or it is downloaded first.
    void showPush();
    // The local file name for an "imgName", or nothing (see PromoImageCache).
    std::optional<std::string> getName(const std::string& imgName) const;

    // --- the overlay
    void createImg(const std::string& path);
    static void pause(engine::Node& node);
    static void resume(engine::Node& node);
    // The player's answer: yes opens the entry's store link and leaves the overlay up, no fades
    // it out.
    void RemoveLy(bool immediately);
    void removeCallback();

  private:
    PromoProtocol protocol_;
    PromoRotation rotation_;
    PromoOverlay overlay_;

  public:
    // The client's state by its names; each lives in the part whose job it is.
    std::string& _url_post = protocol_.endpoint();
    int& _retryTimes = protocol_.retryTimes();
    std::vector<nlohmann::json>& _appList = rotation_.list();
    int& _id = rotation_.id();
    // This app's own package id, whose entry the rotation passes over.
    std::optional<std::string> _curAppName;
    std::shared_ptr<engine::LayerColor>& _curShowImg = overlay_.layer();
    std::optional<engine::TimerHandle>& _handleWaitForReplace = overlay_.waitForReplace();
};
