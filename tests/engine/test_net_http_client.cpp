/*
 * Runs engine::HttpClient through real transfers against a server on the loopback interface and
 * checks the events its callbacks receive. A transfer test adds any routes of its own to
 * LocalServer, calls start(), sends requests and then drives the client with pollUntil(), since
 * callbacks run from poll() and not from send(). Recorded keeps the events, and the assertions
 * read them once a final one has come. Handlers run on server threads, so what they share with a
 * test is either atomic or read after the response has ended. The two tests of the local URL guard
 * need no server.
 */
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"

using engine::HttpClient;
using Kind = HttpClient::EventKind;

namespace {

// A cpp-httplib server on 127.0.0.1 at a free port, in its own thread. Handlers that must hang
// wait on the gate, which the destructor opens so that shutting down never blocks.
class LocalServer {
  public:
    LocalServer() {
        // Counts the arrival before blocking, so that a test can wait on slowArrived and know the
        // request is being held by the server.
        auto slow = [this](const httplib::Request&, httplib::Response& res) {
            ++slowArrived;
            waitForGate();
            res.set_content("late", "text/plain");
        };
        server.Get("/slow", slow);
        server.Post("/slow", slow);
    }
    // The order matters: the server loop ends only once its running handlers have returned, so the
    // gate has to open before the join. The thread is not joinable if start() was not called or
    // stopped at its port check.
    ~LocalServer() {
        gate = true;
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    // Routes are added before this call, because the server thread reads the route tables without
    // a lock. ASSERT_ macros need a function returning void, and a failed one leaves only start(),
    // not the calling test.
    void start() {
        // Binding happens on the calling thread, so the port is known to url() before the server
        // thread exists. A failed bind gives a negative port.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() is ignored until the loop runs, so wait for it.
        for (int i = 0; i < 500 && !server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(server.is_running());
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Gives up after five seconds even if the gate stays shut, so a handler cannot hold its server
    // thread for good.
    void waitForGate() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!gate && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    httplib::Server server;
    int port = 0;
    // Written by the test thread and read by handlers on server threads, hence atomic; slowArrived
    // goes the other way.
    std::atomic<bool> gate{false};
    std::atomic<int> slowArrived{0};

  private:
    std::thread thread_;
};

// Polls until done() holds or a bound passes, so that a broken client fails rather than hangs.
template <class Done>
bool pollUntil(HttpClient& client, Done done, int maxMs = 5000) {
    // The condition is checked before the clock, so one that already holds returns true without
    // polling, and a client that finishes in the last round still passes. The steady clock keeps
    // the bound free of changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        client.wait(5);
        client.poll();
    }
    return true;
}

// A port on 127.0.0.1 that nothing listens on: bound once to learn a free number, then closed.
int unusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the kernel to choose a free one.
    // getsockname() then reads back the number it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The callback holds a pointer to this object, so a Recorded must stay at its address, and alive,
// for as long as its request can still report.
struct Recorded {
    std::vector<HttpClient::Event> events;
    HttpClient::Callback callback() {
        return [this](const HttpClient::Event& e) { events.push_back(e); };
    }
    // A failure ends a request just as a completion does, so tests wait on this first and then
    // check which of the two arrived.
    bool ended() const { return !events.empty() && events.back().kind != Kind::Progress; }
};

// Values that break when a client forgets to escape them.
const HttpClient::Fields trickyFields = {
    {"reqestId", "1001"}, {"text", "a b&c=d+e%f"}, {"utf", "\xc3\xa9t\xc3\xa9"}, {"empty", ""}};

void expectFields(const httplib::Request& req, const HttpClient::Fields& fields) {
    for (const auto& [name, value] : fields) {
        // Presence is checked on its own because get_param_value() returns an empty string for a
        // missing parameter, which would let a dropped field named empty pass.
        EXPECT_TRUE(req.has_param(name.c_str())) << name;
        EXPECT_EQ(req.get_param_value(name.c_str()), value) << name;
    }
}

}  // namespace

TEST(NetHttpClient, GetSendsEncodedQueryAndReportsProgressThenCompletion) {
    LocalServer local;
    const std::string body(5000, 'x');
    httplib::Request seen;
    // The handler copies the request on a server thread. The test reads the copy only after the
    // final event, when the handler has finished with it.
    local.server.Get("/data", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req;
        res.set_header("X-Promo", "yes");
        res.set_content(body, "application/octet-stream");
    });
    local.start();

    HttpClient client;
    Recorded got;
    // The URL already has a query, so the client has to join its own fields to it with an
    // ampersand instead of a second question mark. Only the value is escaped here; the fields are
    // passed raw.
    client.get(local.url("/data?pre=" + HttpClient::escape("x&y z=\xc3\xa9")), trickyFields,
               got.callback());
    ASSERT_TRUE(pollUntil(client, [&] { return got.ended(); }));

    expectFields(seen, trickyFields);
    // A query already in the URL is kept.
    EXPECT_EQ(seen.get_param_value("pre"), "x&y z=\xc3\xa9");

    // At least one progress event must come before the completion, so the loop below has something
    // to check.
    ASSERT_GE(got.events.size(), 2u);
    std::int64_t last = 0;
    // The bound i + 1 leaves out the last event, which is the completion. The byte count may
    // repeat from one progress event to the next but must not fall.
    for (std::size_t i = 0; i + 1 < got.events.size(); ++i) {
        EXPECT_EQ(got.events[i].kind, Kind::Progress);
        EXPECT_GE(got.events[i].downloaded, last);
        last = got.events[i].downloaded;
    }
    const auto& done = got.events.back();
    EXPECT_EQ(done.kind, Kind::Completed);
    EXPECT_EQ(done.statusCode, 200);
    EXPECT_EQ(done.errorCode, 0);
    EXPECT_EQ(done.text, body);
    EXPECT_EQ(done.bytes().size(), body.size());
    EXPECT_EQ(done.downloaded, 5000);
    EXPECT_EQ(done.total, 5000);
    // The server sent the name as X-Promo, so this lookup also shows that header names are matched
    // without regard to case.
    EXPECT_EQ(done.header("x-promo"), "yes");
    // The raw header text includes the status line, which is where the 200 is found.
    EXPECT_NE(done.headersText.find("200"), std::string::npos);
    EXPECT_NE(done.headersText.find("X-Promo: yes"), std::string::npos);
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST(NetHttpClient, PostSendsUrlEncodedFormAndIsRecorded) {
    LocalServer local;
    httplib::Request seen;
    local.server.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req;
        res.set_content(R"({"ret":0})", "application/json");
    });
    local.start();

    HttpClient client;
    // Keeping is switched on before the request is sent, so that its line can be read back from
    // lines() at the end.
    client.recorder().setKeeping(true);
    long frame = 42;
    // The client asks this function for the frame number instead of being given one, and the 42
    // has to turn up in the recorded line.
    client.setFrameSource([&] { return frame; });
    Recorded got;
    client.post(local.url("/form"), trickyFields, got.callback());
    ASSERT_TRUE(pollUntil(client, [&] { return got.ended(); }));

    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    // The server merges query and form parameters into one set, so expectFields() alone would also
    // pass for fields sent in the URL.
    EXPECT_TRUE(seen.target.find('?') == std::string::npos) << "form fields leaked into the URL";
    expectFields(seen, trickyFields);
    ASSERT_EQ(got.events.back().kind, Kind::Completed);
    EXPECT_EQ(got.events.back().text, R"({"ret":0})");

    ASSERT_EQ(client.recorder().lines().size(), 1u);
    const auto& line = client.recorder().lines()[0];
    EXPECT_EQ(line["frame"], 42);
    EXPECT_EQ(line["method"], "POST");
    EXPECT_EQ(line["url"], local.url("/form"));
    // The record holds the field as the caller gave it, not in its escaped form.
    EXPECT_EQ(line["fields"]["text"], "a b&c=d+e%f");
    EXPECT_EQ(line["fields"]["reqestId"], "1001");
}

TEST(NetHttpClient, StatusOtherThan200CompletesWithThatStatus) {
    LocalServer local;
    local.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such file", "text/plain");
    });
    local.start();

    HttpClient client;
    Recorded got;
    client.get(local.url("/missing"), {}, got.callback());
    ASSERT_TRUE(pollUntil(client, [&] { return got.ended(); }));
    const auto& done = got.events.back();
    // An HTTP error status is still an answer, so it completes with its body. Failed is kept for
    // requests that get no usable response, as in the next test.
    EXPECT_EQ(done.kind, Kind::Completed);
    EXPECT_EQ(done.statusCode, 404);
    EXPECT_EQ(done.text, "no such file");
}

TEST(NetHttpClient, RefusedConnectionAndTimeoutFailWithCurlCodes) {
    LocalServer local;
    local.start();
    const int closedPort = unusedPort();

    HttpClient client;
    Recorded refused, timedOut;
    client.get("http://127.0.0.1:" + std::to_string(closedPort) + "/", {}, refused.callback());
    HttpClient::Request slow{HttpClient::Method::Get, local.url("/slow"), {}, timedOut.callback()};
    // Far shorter than the five seconds the handler may wait on the gate, so the client's timeout
    // comes before any answer.
    slow.totalTimeout = std::chrono::milliseconds(200);
    client.send(slow);
    // Both requests are in flight in one client, and waiting for both makes the order in which
    // they fail irrelevant.
    ASSERT_TRUE(pollUntil(client, [&] { return refused.ended() && timedOut.ended(); }))
        << refused.events.size() << " " << timedOut.events.size();

    EXPECT_EQ(refused.events.back().kind, Kind::Failed);
    // Transport failures carry curl's own code unchanged, so callers can compare it with the
    // CURLE_ constants.
    EXPECT_EQ(refused.events.back().errorCode, CURLE_COULDNT_CONNECT);
    EXPECT_FALSE(refused.events.back().errorMessage.empty());
    EXPECT_EQ(timedOut.events.back().kind, Kind::Failed);
    EXPECT_EQ(timedOut.events.back().errorCode, CURLE_OPERATION_TIMEDOUT);
}

TEST(NetHttpClient, CancelStopsCallbacksAndStaleHandlesAreHarmless) {
    LocalServer local;
    local.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(20000, 'b'), "text/plain");
    });
    local.start();
    HttpClient client;

    // Cancelled while the server still holds it.
    int slowCalls = 0;
    auto slow = client.get(local.url("/slow"), {}, [&](const HttpClient::Event&) { ++slowCalls; });
    // Waits until the handler is running, so that the cancel hits a request already sent and not
    // one still waiting to connect.
    ASSERT_TRUE(pollUntil(client, [&] { return local.slowArrived > 0; }));
    EXPECT_TRUE(client.cancel(slow));
    EXPECT_FALSE(client.isActive(slow));
    // A second cancel of the same handle reports false, as the first has already ended the
    // request.
    EXPECT_FALSE(client.cancel(slow));
    // Lets the handler answer while the client goes on polling below, so that a late reply would
    // have its chance to raise slowCalls.
    local.gate = true;

    // Cancelled from its own progress callback: nothing follows, not even the completion.
    std::vector<Kind> selfKinds;
    // Declared before the request because the callback captures it by reference. It is assigned by
    // the time the callback reads it, since no callback runs inside get().
    HttpClient::Handle self;
    self = client.get(local.url("/big"), {}, [&](const HttpClient::Event& e) {
        selfKinds.push_back(e.kind);
        client.cancel(self);
    });

    // The stale handle must not reach the request that reuses its slot.
    Recorded reuse;
    auto fresh = client.get(local.url("/big"), {}, reuse.callback());
    EXPECT_FALSE(client.cancel(slow));
    EXPECT_TRUE(client.isActive(fresh));
    ASSERT_TRUE(pollUntil(client, [&] { return reuse.ended(); }));
    // The condition never holds, so this simply polls for another 100 ms and its false result is
    // ignored. Any unwanted callback gets that time to show up before the counts are checked.
    pollUntil(
        client, [] { return false; }, 100);

    EXPECT_EQ(slowCalls, 0);
    // The 20000-byte body would normally end in a completion, so a single event shows that the
    // cancel took effect from inside the callback.
    ASSERT_EQ(selfKinds.size(), 1u);
    EXPECT_EQ(selfKinds[0], Kind::Progress);
    EXPECT_EQ(reuse.events.back().kind, Kind::Completed);
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST(NetHttpClient, DestructionCancelsWithoutCallbacks) {
    LocalServer local;
    local.start();
    // Lives outside the inner block so that the callbacks' reference stays valid while the client
    // is destroyed.
    int calls = 0;
    {
        HttpClient client;
        client.get(local.url("/slow"), {}, [&](const HttpClient::Event&) { ++calls; });
        client.post(local.url("/slow"), {{"a", "b"}}, [&](const HttpClient::Event&) { ++calls; });
        // One arrival is enough: the other request may be at any earlier stage, and destruction
        // has to silence both. The gate is still shut, so neither can have been answered.
        ASSERT_TRUE(pollUntil(client, [&] { return local.slowArrived > 0; }));
    }
    EXPECT_EQ(calls, 0);
}

TEST(NetHttpClient, LocalUrlGuard) {
    struct Case {
        const char* url;
        bool local;
    };
    // The guard has to compare the whole parsed host. A prefix match would accept
    // 127.0.0.1.example, and a search for localhost would accept the userinfo case. Other 127.x
    // addresses are refused although they are loopback too.
    const Case cases[] = {
        {"http://127.0.0.1:8087/corvane/Network.php", true},
        {"http://localhost/", true},
        {"http://LocalHost:1/", true},
        {"https://127.0.0.1/", true},
        {"http://[::1]:8087/x", true},
        {"http://example.invalid/", false},
        {"http://127.0.0.3/", false},
        {"http://127.0.0.2/", false},
        {"http://127.0.0.1.example/", false},
        {"http://localhost@127.0.0.4/", false},  // userinfo, not the host
        {"http://localhost.example/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/hostname", false},
        {"", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        // Made afresh for each case, so that a reason left by an earlier refusal cannot satisfy
        // the check below.
        std::string why;
        EXPECT_EQ(HttpClient::isLocalUrl(c.url, &why), c.local) << c.url << ": " << why;
        if (!c.local) {
            EXPECT_FALSE(why.empty()) << c.url;
        }
    }
}

TEST(NetHttpClient, NonLocalRequestsFailAtFirstPollWithoutTraffic) {
    engine::LogCapture log;
    HttpClient client;
    client.recorder().setKeeping(true);
    // Each of these still lands on this machine should the guard ever break.
    const std::pair<std::string, int> cases[] = {
        {"http://127.0.0.2:9/", HttpClient::errorRefused},
        {"http://localhost@127.0.0.3:9/", HttpClient::errorRefused},
        {"file:///etc/hostname", HttpClient::errorRefused},
        {"nonsense", HttpClient::errorBadUrl},
    };
    // Sized up front because each callback keeps a pointer to its element; growing the vector
    // later would move the elements and leave those pointers dangling.
    std::vector<Recorded> got(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        client.post(cases[i].first, {{"a", "b"}}, got[i].callback());
    }
    EXPECT_TRUE(got[0].events.empty()) << "no callback may run inside send()";
    // A single poll with no wait is enough, as these failures do not depend on any network
    // activity.
    client.poll();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(got[i].events.size(), 1u) << cases[i].first;
        EXPECT_EQ(got[i].events[0].kind, Kind::Failed);
        EXPECT_EQ(got[i].events[0].errorCode, cases[i].second) << cases[i].first;
        EXPECT_FALSE(got[i].events[0].errorMessage.empty());
    }
    EXPECT_TRUE(log.contains("not on this machine"));
    EXPECT_EQ(client.activeCount(), 0u);
    // Refused requests are recorded as well, so the four cases give four lines.
    EXPECT_EQ(client.recorder().lines().size(), std::size(cases));
}

namespace {

// Bodies of a given size, sent with a Content-Length or chunked; a size of -1 never ends.
void serveBodies(httplib::Server& server) {
    // The first group picks the way of sending and the second the size, so /body/chunked/1001
    // sends 1001 bytes without announcing a length.
    server.Get(R"(/body/(length|chunked)/(-?\d+))", [](const httplib::Request& req,
                                                       httplib::Response& res) {
        // Static because the content providers run after this handler has returned, when a local
        // string would be gone.
        static const std::string block(4096, 'z');
        const std::string how = req.matches[1];
        const long long size = std::stoll(req.matches[2]);
        // Gives the size of the next write: the least of the room offered, one block and what is
        // left. For a size of 5000 the chunked writes are 4096 and then 904 bytes; a negative size
        // gives full blocks for ever.
        auto piece = [size](std::size_t offset, std::size_t room) {
            std::size_t n = std::min(room, block.size());
            if (size >= 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(size) - offset);
            return n;
        };
        if (how == "length") {
            res.set_content_provider(
                static_cast<std::size_t>(size), "text/plain",
                [piece](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    return sink.write(block.data(), piece(offset, length));
                });
            return;
        }
        res.set_chunked_content_provider(
            "text/plain", [size, piece](std::size_t offset, httplib::DataSink& sink) {
                // A chunked body ends only when done() is called. For size 1000 the first call
                // sends everything, and the second, at offset 1000, ends it. The test for a
                // negative size comes first, as the cast would turn -1 into a huge number.
                if (size >= 0 && offset >= static_cast<std::size_t>(size)) {
                    sink.done();
                    return true;
                }
                return sink.write(block.data(), piece(offset, block.size()));
            });
    });
}

}  // namespace

TEST(NetHttpClient, ABodyPastItsCapFailsHoweverItIsSent) {
    LocalServer local;
    serveBodies(local.server);
    local.start();
    struct Case {
        const char* path;
        std::int64_t cap;
        bool completes;
    };
    // The cap is inclusive: 1000 bytes pass and 1001 fail. The endless body can end only through
    // the client's own check, and a cap of 0 switches that check off.
    const Case cases[] = {
        {"/body/length/1000", 1000, true},        {"/body/length/1001", 1000, false},
        {"/body/length/1073741824", 1000, false},  // refused on its header alone
        {"/body/chunked/1000", 1000, true},       {"/body/chunked/1001", 1000, false},
        {"/body/chunked/-1", 1000, false},        {"/body/chunked/20000", 0, true},  // no cap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::LogCapture log;
        HttpClient client;
        Recorded got;
        HttpClient::Request request{HttpClient::Method::Get, local.url(c.path), {}, got.callback()};
        request.maxBytes = c.cap;
        client.send(request);
        ASSERT_TRUE(pollUntil(client, [&] { return got.ended(); }));
        const auto& last = got.events.back();
        if (c.completes) {
            EXPECT_EQ(last.kind, Kind::Completed);
            // Each capped case that completes has a body exactly as long as its cap, so the cap
            // doubles as the expected length; the uncapped one is 20000.
            EXPECT_EQ(last.text, std::string(c.cap ? c.cap : 20000, 'z'));
            continue;
        }
        EXPECT_EQ(last.kind, Kind::Failed);
        EXPECT_EQ(last.errorCode, HttpClient::errorTooLarge);
        EXPECT_NE(last.errorMessage.find("over its cap of 1000 bytes"), std::string::npos)
            << last.errorMessage;
        // Even for chunked bodies, which are found too long only on the way, the reported count
        // stays within the cap.
        EXPECT_LE(last.downloaded, c.cap);
        // An announced length stops the transfer before any of the body is taken.
        if (std::string(c.path).find("/length/") != std::string::npos) {
            EXPECT_NE(last.errorMessage.find("Content-Length"), std::string::npos);
            EXPECT_EQ(last.downloaded, 0);
        }
        EXPECT_TRUE(log.contains(last.errorMessage));
        EXPECT_EQ(client.activeCount(), 0u);
    }
}
