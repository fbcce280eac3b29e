/*
 * Checks a link with libcurl's URL parser and, when it passes, logs and records it with the
 * current frame number.
 */
#include "engine/platform/UrlOpener.h"

#include <curl/curl.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

bool wellFormed(const std::string& url) {
    if (url.empty()) return false;
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    const bool ok =
        curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    curl_url_cleanup(parsed);
    return ok;
}

}  // namespace

bool UrlOpener::open(const std::string& url) {
    if (!wellFormed(url)) {
        Log::error("open url: \"" + url +
                   "\" is not a valid URL; give a full address with a scheme, such as http://");
        return false;
    }
    Log::info("open url: " + url);
    recorder_.record({{"frame", frameSource_ ? frameSource_() : 0}, {"url", url}});
    return true;
}

}  // namespace engine
