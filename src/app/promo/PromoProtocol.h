#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/HttpClient.h"

// The exchanges of the promotion protocol: the list fetch, which repeats and then turns from the
// primary host to the fallback, the image download with its repeats, and the click count. One
// budget of repeats serves them all; the rotation spends from it and the overlay refills it.
class PromoProtocol {
  public:
    // The protocol's numbers and paths. tools/promo_server writes its own on purpose: it is a
    // second implementation to test this one against, so the two share nothing.
    static constexpr int REQ_DOWNLOADFILE = 1000;
    static constexpr int REQ_GETAPPLIST = 1001;
    static constexpr int REQ_ADDCLICKTIMES = 1002;
    static constexpr int REQ_RETRY_TIMES = 10;
    static constexpr const char* kPath = "/corvane/Network.php";
    static constexpr const char* kAndroidPath = "/corvane/Network_android.php";

    // Set again by each client made: the endpoints follow the platform kind, and there is one
    // client a process.
    static inline std::string primaryUrl;
    static inline std::string fallbackUrl;
    static inline std::string salt;

    // Takes the endpoints from the settings; requests go to the primary first.
    PromoProtocol();

    // The POST of the list request, repeated on any failure, up to REQ_RETRY_TIMES times to the
    // primary and as many again to the fallback. onList gets the entries of the first good reply.
    void fetchList(std::function<void(std::vector<nlohmann::json>)> onList);
    // The GET of an image into the image cache, repeated on a status other than 200 while the
    // budget lasts; callback runs once the image (or a short body) has come.
    void download(const std::string& url, const std::string& filename,
                  std::function<void()> callback);
    // One event of a download; `url` is where a repeat goes.
    void onDownloadEvent(const engine::HttpClient::Event& event, const std::string& filename,
                         const std::function<void()>& callback, const std::string& url);
    // The POST that counts a click on this app's behalf, sent once.
    void countClick(const std::optional<std::string>& appName);

    // Where the POSTs go now.
    std::string& endpoint() { return urlPost_; }
    // The repeats spent so far.
    int& retryTimes() { return retryTimes_; }

  private:
    std::string urlPost_;
    int retryTimes_ = 0;
    std::function<void()> retryList_;  // sends the list request again
};
