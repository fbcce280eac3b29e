/*
 * Runs HTTP requests to this machine on one curl multi handle and reports them through callbacks.
 * send records the request, checks its URL and enters a Transfer in the table; poll later drives
 * curl, collects events and calls back. Curl writes into the Transfer between start and release,
 * so that object must keep its address while it is active. A request that cannot start still gets
 * a handle and fails at a later poll, so callers meet errors in one place. Nothing is sent or
 * delivered unless poll is called.
 */
#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Curl aborts the transfer when a callback returns a count other than the one it was given.
std::size_t appendTo(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string bytesText(std::int64_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

// Curl allocates the text, so it is copied and then freed with curl_free. A part that the URL
// lacks gives "".
std::string urlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

std::string escaped(CURL* easy, std::string_view text) {
    char* out = curl_easy_escape(easy, text.data(), static_cast<int>(text.size()));
    if (!out) return {};
    std::string result(out);
    curl_free(out);
    return result;
}

// Names and values are escaped one by one, so the joining '=' and '&' stay plain: a = "1 2" and b
// = "x" give "a=1%202&b=x".
std::string encodeFields(CURL* easy, const HttpClient::Fields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += escaped(easy, name) + '=' + escaped(easy, value);
    }
    return out;
}

}  // namespace

// Owned through a unique_ptr in transfers_, because curl keeps pointers to the object, its
// headersText and its errorBuffer; moving the pointer leaves them valid, moving the object would
// not.
struct HttpClient::Transfer {
    Handle handle;
    CURL* easy = nullptr;
    bool inMulti = false;
    // Shared so that poll can hold the function while it runs, even if it cancels its own request
    // and so destroys this Transfer.
    std::shared_ptr<const Callback> callback;
    std::string url;
    std::string body;
    std::int64_t maxBytes = 0;  // 0: no cap
    bool overCap = false;       // the write callback refused the body
    std::string headersText;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::int64_t reported = 0;  // body bytes already told in a Progress event
    // Set for a request refused before any traffic; it fails at the next poll.
    bool refused = false;
    int refusedCode = 0;
    std::string refusedMessage;
};

// The first match wins when a header is repeated; the other values are found only in headers
// itself.
std::string HttpClient::Event::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsNoCase(key, name)) return value;
    }
    return {};
}

std::string HttpClient::escape(std::string_view text) {
    // The handle has been unused by curl_easy_escape since curl 7.82.
    return escaped(nullptr, text);
}

std::string HttpClient::encodeForm(const Fields& fields) {
    return encodeFields(nullptr, fields);
}

HttpClient::HttpClient() {
    initCurlOnce();
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Each easy handle must leave the multi handle before that is cleaned up. No callback is told.
    transfers_.forEach([this](Handle handle, std::unique_ptr<Transfer>&) { release(handle); });
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Compares the host as text and looks no name up, so "localhost.test" is refused. Text that does
// not parse gives errorBadUrl, a well-formed URL with another scheme or host errorRefused.
bool HttpClient::isLocalUrl(const std::string& url, std::string* why, int* code) {
    auto fail = [&](int errorCode, std::string reason) {
        if (why) *why = std::move(reason);
        if (code) *code = errorCode;
        return false;
    };
    UrlPtr parsed(curl_url());
    if (!parsed) return fail(errorBadUrl, "out of memory parsing " + url);
    // With flags of 0 curl guesses no scheme, so "localhost/x" counts as malformed.
    if (url.empty() || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return fail(errorBadUrl, "malformed URL \"" + url + "\"; give a full http:// address");
    }
    const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    if (!equalsNoCase(scheme, "http") && !equalsNoCase(scheme, "https")) {
        return fail(errorRefused, "refused " + url + ": only http and https are allowed");
    }
    const std::string host = urlPart(parsed.get(), CURLUPART_HOST);
    // Curl returns an IPv6 host with its brackets, hence "[::1]".
    if (host != "127.0.0.1" && !equalsNoCase(host, "localhost") && host != "[::1]") {
        return fail(errorRefused, "refused " + url + ": host \"" + host +
                                      "\" is not on this machine; use 127.0.0.1, localhost or ::1");
    }
    return true;
}

HttpClient::Handle HttpClient::get(const std::string& url, const Fields& query, Callback callback) {
    return send({Method::Get, url, query, std::move(callback)});
}

HttpClient::Handle HttpClient::post(const std::string& url, const Fields& form, Callback callback) {
    return send({Method::Post, url, form, std::move(callback)});
}

HttpClient::Handle HttpClient::send(Request request) {
    nlohmann::json fields = nlohmann::json::object();
    // A JSON object holds one value per name, so of repeated fields the record shows the last,
    // while start sends them all.
    for (const auto& [name, value] : request.fields) fields[name] = value;
    recorder_.record({{"frame", frameSource_ ? frameSource_() : 0},
                      {"method", request.method == Method::Get ? "GET" : "POST"},
                      {"url", request.url},
                      {"fields", std::move(fields)}});

    auto transfer = std::make_unique<Transfer>();
    transfer->callback = std::make_shared<const Callback>(std::move(request.callback));
    // This build talks only to this machine (see the class comment): anything else never
    // reaches curl.
    std::string why;
    int code = 0;
    if (!isLocalUrl(request.url, &why, &code)) {
        Log::error("http: " + why);
        transfer->refused = true;
        transfer->refusedCode = code;
        transfer->refusedMessage = why;
        return allocate(std::move(transfer));
    }
    // Taken before the move, and still valid after it, since allocate moves only the owning
    // pointer.
    Transfer& ref = *transfer;
    const Handle handle = allocate(std::move(transfer));
    // The Transfer stays in the table after a failed start; poll turns the refusal into a Failed
    // event, and release frees whatever start had created.
    if (!start(ref, request)) {
        ref.refused = true;
        ref.refusedCode = CURLE_FAILED_INIT;
        ref.refusedMessage = "could not set up the request to " + request.url;
        Log::error("http: " + ref.refusedMessage);
    }
    return handle;
}

std::size_t HttpClient::appendBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& transfer = *static_cast<Transfer*>(target);
    const std::size_t n = size * count;
    // The sum is tested before appending, so the body never exceeds the cap: with a cap of 10 and
    // 8 bytes held, 2 more fit but 3 are refused. overCap tells finalEvent why the write failed.
    if (transfer.maxBytes > 0 &&
        static_cast<std::int64_t>(transfer.body.size() + n) > transfer.maxBytes) {
        transfer.overCap = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, n);
    return n;
}

// On false the easy handle may already be stored in the transfer; it is left there for release to
// clean up.
bool HttpClient::start(Transfer& transfer, const Request& request) {
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    transfer.easy = easy;

    UrlPtr url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    if (request.method == Method::Get) {
        for (const auto& [name, value] : request.fields) {
            // The pair is escaped here and CURLU_URLENCODE left out, since encoding twice would
            // turn "%20" into "%2520". Curl adds the '&' itself: a URL ending in "?a=1" with b =
            // "2" becomes "?a=1&b=2".
            const std::string pair = escaped(easy, name) + '=' + escaped(easy, value);
            curl_url_set(url.get(), CURLUPART_QUERY, pair.c_str(), CURLU_APPENDQUERY);
        }
    } else {
        const std::string form = encodeFields(easy, request.fields);
        // The size has to be set first, because COPYPOSTFIELDS copies that many bytes at once. The
        // copy is needed too: form is gone before the transfer runs.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, form.c_str());
    }
    const std::string finalUrl = urlPart(url.get(), CURLUPART_URL);

    curl_easy_setopt(easy, CURLOPT_URL, finalUrl.c_str());
    // Lets poll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    // The address as the caller gave it, without the added query, for use in messages.
    transfer.url = request.url;
    transfer.maxBytes = request.maxBytes;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // curl stops at once on a Content-Length over the cap; bodies without one (chunked, or
    // ended by closing) are stopped by appendBody.
    if (request.maxBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, appendTo);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer.headersText);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.connectTimeout.count()));
    // Curl takes a total timeout of 0 as no limit.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
    // Keeps curl from using signals for timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A proxy from the environment or a redirect could lead off this machine.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    // A 3xx reply is thus delivered as it is, as a Completed event with that status.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) return false;
    // Set only after the add succeeded, so that release removes from the multi handle only what is
    // in it.
    transfer.inMulti = true;
    return true;
}

HttpClient::Handle HttpClient::allocate(std::unique_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    // The handle exists only once the table has taken the Transfer; the copy kept inside lets poll
    // name the request from a bare pointer.
    t.handle = transfers_.add(std::move(transfer));
    return t.handle;
}

HttpClient::Transfer* HttpClient::find(Handle handle) const {
    const std::unique_ptr<Transfer>* transfer = transfers_.find(handle);
    return transfer ? transfer->get() : nullptr;
}

// Takes the Transfer out of the table, then ends its curl side, leaving the multi handle before
// the cleanup as curl requires. Null for a handle no longer in the table. The caller owns the
// result, but its easy handle is gone, so anything curl knows must be read beforehand.
std::unique_ptr<HttpClient::Transfer> HttpClient::release(Handle handle) {
    std::optional<std::unique_ptr<Transfer>> taken = transfers_.take(handle);
    if (!taken) return nullptr;
    std::unique_ptr<Transfer> transfer = std::move(*taken);
    if (transfer->easy) {
        if (transfer->inMulti)
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
        curl_easy_cleanup(transfer->easy);
        transfer->easy = nullptr;
        transfer->inMulti = false;
    }
    return transfer;
}

// The callback hears nothing more, not even a final event; one already gathered by poll is dropped
// at delivery.
bool HttpClient::cancel(Handle handle) {
    return release(handle) != nullptr;
}

bool HttpClient::isActive(Handle handle) const {
    return find(handle) != nullptr;
}

std::size_t HttpClient::activeCount() const {
    return transfers_.size();
}

// Returns early when a socket has activity. It moves no data itself; that takes a poll.
void HttpClient::wait(int timeoutMs) {
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, timeoutMs, nullptr);
}

// Polls once even with a limit of 0. The short waits let the deadline be checked about every 10
// ms; requests still active then are left running.
void HttpClient::pollUntilIdle(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    poll();
    while (activeCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        wait(10);
        poll();
    }
}

void HttpClient::describe(Transfer& t, Event& event) {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &event.statusCode);
    // Curl reports -1 when the reply has no known length, and total passes that on.
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    event.total = length;
    event.downloaded = static_cast<std::int64_t>(t.body.size());
    event.headersText = t.headersText;
}

// Must run before release, as it reads the easy handle, and after the last Progress event is
// built, as it moves the body out.
HttpClient::Event HttpClient::finalEvent(Transfer& t, int code) {
    const auto result = static_cast<CURLcode>(code);
    Event event;
    describe(t, event);
    // CURLE_OK speaks for the transfer and not the status, so a 404 is Completed as well.
    if (result == CURLE_OK) {
        event.kind = EventKind::Completed;
        // The length was unknown until the end; now it is what arrived.
        if (event.total < 0) event.total = event.downloaded;
        event.text = std::move(t.body);
        for (curl_header* h = nullptr;
             (h = curl_easy_nextheader(t.easy, CURLH_HEADER, -1, h)) != nullptr;) {
            event.headers.emplace_back(h->name, h->value);
        }
    } else if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
        event.kind = EventKind::Failed;
        // Both ways over the cap end in one code. With a cap of 10, a Content-Length of 50 is
        // quoted in the message, while a body without a length only gets "more arrived".
        event.errorCode = errorTooLarge;
        event.errorMessage =
            "the reply from " + t.url + " is over its cap of " + bytesText(t.maxBytes) +
            (t.overCap ? " (more arrived)" : " (Content-Length " + bytesText(event.total) + ")");
        Log::error("http: " + event.errorMessage);
    } else {
        event.kind = EventKind::Failed;
        event.errorCode = result;
        // The buffer holds the detailed text, but curl may leave it empty, and then the general
        // text for the code is used.
        event.errorMessage = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
    }
    return event;
}

// Gathers every event first and runs callbacks only afterwards, so a callback that sends or
// cancels cannot disturb the walks over transfers_ or curl's message queue. A request sent from a
// callback gets its first event at a later poll.
void HttpClient::poll() {
    struct Delivery {
        Handle handle;
        Event event;
        bool last;
    };
    std::vector<Delivery> deliveries;

    transfers_.forEach([&](Handle, std::unique_ptr<Transfer>& t) {
        if (!t->refused) return;
        Event event;
        event.kind = EventKind::Failed;
        event.errorCode = t->refusedCode;
        event.errorMessage = t->refusedMessage;
        deliveries.push_back({t->handle, std::move(event), true});
    });

    CURLM* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);

    // Bare pointers are enough here, because nothing is released before the delivery loop.
    std::vector<std::pair<Transfer*, CURLcode>> done;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &priv);
        done.emplace_back(static_cast<Transfer*>(priv), message->data.result);
    }

    transfers_.forEach([&](Handle, std::unique_ptr<Transfer>& t) {
        // Compares with what was last told, so several chunks within one poll make one event: 100
        // reported and 250 held gives a single Progress with downloaded at 250. Refused requests
        // may have no easy handle to ask.
        if (!t->easy || static_cast<std::int64_t>(t->body.size()) == t->reported) return;
        Event event;
        event.kind = EventKind::Progress;
        describe(*t, event);
        t->reported = event.downloaded;
        deliveries.push_back({t->handle, std::move(event), false});
    });

    // Queued after the Progress events, so a request's last bytes are told before its end.
    for (auto& [t, result] : done) deliveries.push_back({t->handle, finalEvent(*t, result), true});

    // Callbacks may cancel what is still to be delivered, so each is looked up again.
    for (auto& delivery : deliveries) {
        std::shared_ptr<const Callback> callback;
        std::unique_ptr<Transfer> ended;
        if (delivery.last) {
            // Released before its callback runs, so isActive is already false inside it, and ended
            // keeps the Transfer until the call returns. If an earlier callback cancelled the
            // request, release gives null and this event is skipped.
            ended = release(delivery.handle);
            if (ended) callback = ended->callback;
        } else if (Transfer* t = find(delivery.handle)) {
            callback = t->callback;
        }
        if (callback && *callback) (*callback)(delivery.event);
    }
}

}  // namespace engine
