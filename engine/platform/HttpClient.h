#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/SlotPool.h"
#include "engine/platform/JsonLinesRecorder.h"

namespace engine {

// Asynchronous HTTP over libcurl's multi interface. Nothing runs on another thread: poll(), once
// a frame (the program registers it with Director::addEventSource), moves the transfers on and
// delivers their events. No callback ever runs from inside send() or cancel().
//
// Every address this build contacts lies on this machine: a URL whose host is not 127.0.0.1,
// localhost or ::1 is refused without any network traffic, and its request fails at the next
// poll() with errorRefused.
class HttpClient {
  public:
    enum class Method { Get, Post };
    enum class EventKind { Progress, Completed, Failed };
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // errorCode of a failed request: a libcurl CURLcode, or one of these.
    static constexpr int errorRefused = -1;   // host not on this machine, or not http(s)
    static constexpr int errorBadUrl = -2;    // the URL does not parse
    static constexpr int errorTooLarge = -3;  // the body passed the request's maxBytes

    struct Event {
        EventKind kind = EventKind::Failed;
        long statusCode = 0;  // 0 until a response arrived
        // The response headers as received, status line included, one header a line.
        std::string headersText;
        // The final response's headers, in order of arrival.
        Fields headers;
        // The body; complete only in a Completed event.
        std::string text;
        std::int64_t downloaded = 0;  // body bytes so far
        std::int64_t total = -1;      // announced body length, -1 while unknown
        int errorCode = 0;            // 0 unless Failed
        std::string errorMessage;

        std::span<const std::uint8_t> bytes() const {
            return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
        }
        // The value of the first header of that name (any letter case), empty when absent.
        std::string header(std::string_view name) const;
    };
    using Callback = std::function<void(const Event&)>;

    struct Request {
        Method method = Method::Get;
        std::string url;
        // GET: appended as a URL-encoded query; POST: sent as an urlencoded form.
        Fields fields;
        Callback callback;
        std::chrono::milliseconds connectTimeout{10000};
        std::chrono::milliseconds totalTimeout{30000};
        // The most body bytes taken; a longer body ends the transfer as a failure, before
        // it is read when its Content-Length says so. 0: no cap.
        std::int64_t maxBytes = 0;
    };

    // Names one request. A handle whose request has ended (or was cancelled) is stale and
    // harmless: its slot's generation has moved on.
    struct Handle {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;  // 0: never a request
        bool valid() const { return generation != 0; }
        bool operator==(const Handle&) const = default;
    };

    HttpClient();
    // Cancels every request still running; none of their callbacks is called.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Handle send(Request request);
    Handle get(const std::string& url, const Fields& query, Callback callback);
    Handle post(const std::string& url, const Fields& form, Callback callback);

    // Stops the request; its callback is not called again. False for a stale handle.
    bool cancel(Handle handle);
    bool isActive(Handle handle) const;
    std::size_t activeCount() const;

    // Moves every transfer on and delivers the events that came of it. Callbacks may send and
    // cancel requests.
    void poll();
    // Sleeps until a transfer has something to do or timeoutMs passes (for tools and tests
    // that have no frame loop).
    void wait(int timeoutMs);
    // Polls until no request is in flight (those sent from callbacks included), or `limit`
    // has passed. A headless frame loop uses it so that answers do not race the frames.
    void pollUntilIdle(std::chrono::milliseconds limit);

    // The frame number that records carry; 0 while unset.
    void setFrameSource(std::function<long()> source) { frameSource_ = std::move(source); }
    // One {"frame", "method", "url", "fields"} record for every request sent.
    JsonLinesRecorder& recorder() { return recorder_; }
    const JsonLinesRecorder& recorder() const { return recorder_; }

    // Percent-encodes text for a query or form value (curl_easy_escape).
    static std::string escape(std::string_view text);
    // name=value pairs, both percent-encoded, joined by "&": a form body or a query as sent.
    static std::string encodeForm(const Fields& fields);

    // Whether the URL is http(s) to 127.0.0.1, localhost or ::1; otherwise *why says why.
    static bool isLocalUrl(const std::string& url, std::string* why = nullptr, int* code = nullptr);

  private:
    struct Transfer;

    Transfer* find(Handle handle) const;
    Handle allocate(std::unique_ptr<Transfer> transfer);
    std::unique_ptr<Transfer> release(Handle handle);
    bool start(Transfer& transfer, const Request& request);
    // The response so far: its status, lengths and header text.
    static void describe(Transfer& transfer, Event& event);
    // The last event of a transfer that curl finished with `code` (a CURLcode).
    static Event finalEvent(Transfer& transfer, int code);
    // curl's write callback: keeps the body, refusing it past the transfer's cap.
    static std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target);

    void* multi_ = nullptr;  // CURLM*
    SlotPool<std::unique_ptr<Transfer>, Handle> transfers_;
    std::function<long()> frameSource_;
    JsonLinesRecorder recorder_;
};

}  // namespace engine
