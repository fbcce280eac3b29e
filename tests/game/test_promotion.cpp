// The cross-promotion client: the signed list fetch with its retries and fallback endpoint, the
// image download, the rotation over the list with its image cache, the modal overlay, and the
// play scene that creates and triggers the client.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "app/promo/HTTP.h"
#include "app/scenes/MainScene.h"
#include "engine/base/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "support/GameFixture.h"

using engine::LogLevel;
using engine::Platform;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Each Promo puts this salt into the settings. The two signatures below hold for this value alone,
// so changing it means working out both of them again.
constexpr const char* kSalt = "Tst9salt-0123456789abcdefghijklmnopqrstuv";
// md5 of the request id followed by kSalt, worked out apart from the game's code.
constexpr const char* kSigDownload = "0840696dd2da3f9d9cce1c0be55616f0";
// This one belongs to request id 1001, the list fetch, and the one above to id 1000, the download.
constexpr const char* kSigList = "a9a1afbcf5693f3f117bb9f154fbc6df";
// The id under which the game knows itself. The rotation compares list entries with it to pass
// over its own promotion.
constexpr const char* kOwn = "com.isorun.own";
// A valid reply with no entries. The client accepts it, logs that the list is null and stops,
// which gives the tests a clear end to wait for.
constexpr const char* kListOk = R"({"ret": 0, "msg": []})";

// What a stub server saw of one request.
struct Seen {
    std::string method;
    std::string path;
    std::map<std::string, std::string> params;  // query or form fields
};

struct Reply {
    int status = 200;
    std::string body;
    bool chunked = false;  // sent without a Content-Length
};

// A promotion server stand-in on 127.0.0.1 at a free port. It answers request n (from 1) with
// what `answer` gives.
class StubServer {
  public:
    using Answer = std::function<Reply(const Seen&, int n)>;

    // The handler runs on the server's own threads while the test runs on another, so what it
    // shares with the test goes through the mutex.
    explicit StubServer(Answer answer) : answer_(std::move(answer)) {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Seen seen{req.method, req.path, {}};
            // emplace keeps the first value if a field is sent twice.
            for (const auto& [k, v] : req.params) seen.params.emplace(k, v);
            int n = 0;
            {
                // The lock covers just the record and its number, so two requests at once cannot
                // get the same n. It is released before the answer is worked out, since an answer
                // that asked for count() would otherwise block on the same mutex.
                std::lock_guard lock(mutex_);
                seen_.push_back(seen);
                n = static_cast<int>(seen_.size());
            }
            Reply r = answer_(seen, n);
            res.status = r.status;
            // set_content announces the length up front. The chunked way below does not, so the
            // client finds out the size only as the data arrives.
            if (!r.chunked) {
                res.set_content(r.body, "application/octet-stream");
                return;
            }
            // The library calls the provider after this handler has returned, when the local reply
            // is gone, so the body is moved into the lambda. It goes out in pieces of at most 700
            // bytes: a body of 2001 is sent as 700, 700 and 601, and then done() ends it.
            res.set_chunked_content_provider(
                "application/octet-stream",
                [body = std::move(r.body)](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= body.size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body.data() + offset,
                                      std::min<std::size_t>(body.size() - offset, 700));
                });
        };
        // Every path is accepted, so a request to a wrong one is recorded and can be compared
        // instead of vanishing in the library's own 404.
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        // Binding comes before the thread starts, so the port is already known when the
        // constructor returns. The system picks a free one, which keeps several servers apart.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits at most 1000 x 2 ms, two seconds, for the thread to begin listening. A server that
        // never gets there shows up in running().
        for (int i = 0; i < 1000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~StubServer() {
        // The listening thread uses the members of this object, so it has to be stopped and joined
        // before they go. Destroying a thread that is still joinable would also end the program.
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    bool running() const { return port_ > 0 && server_.is_running(); }
    std::string numeric() const { return "127.0.0.1:" + std::to_string(port_); }
    // The same server under a second name. A test can give one form as the primary and the other
    // as the fallback and see from the URL which one the client chose.
    std::string named() const { return "localhost:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + numeric() + path; }
    // Hands out a copy made under the lock, so the test can go through it while further requests
    // come in.
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    int count() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(seen_.size());
    }

  private:
    Answer answer_;
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    // mutable, so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

Reply always(int status, std::string body) {
    return {status, std::move(body)};
}

// A port on 127.0.0.1 that nothing listens on.
int deadPort() {
    // Binding to port 0 makes the system choose a free port. It is read back and the socket closed
    // without ever listening, so a connection to that port is refused at once instead of timing
    // out.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    // getsockname reads this as the size of the buffer and writes back the size it used, so it
    // must be set beforehand.
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // The port is held in network byte order and has to be turned round for use in text.
    return ntohs(a.sin_port);
}

// One launch on a device, with the client's settings pointed at the test's servers.
struct Promo {
    GameWorld world;

    explicit Promo(Platform platform = Platform::Linux, std::string lang = "en")
        : world(platform, 0, 0, std::move(lang)) {
        // The settings are written before the app is made and before a client exists, so no part
        // of the game starts out with the shipped values.
        settings().signatureSalt = kSalt;
        settings().packageName = kOwn;
        // Nothing listens here unless a test points the client elsewhere.
        const std::string nowhere = "127.0.0.1:" + std::to_string(deadPort());
        settings().promotionServer = nowhere;
        settings().promotionFallbackHost = nowhere;
        world.makeApp();
        for (const char* p : {"res/", "res/UI/", "res/UI2/"}) world.files.addSearchPath(p);
    }
    Settings& settings() { return world.context->settings; }
    // To be called before the client is built or the play scene entered, so that the first request
    // already goes to these addresses.
    void pointAt(const std::string& primary, const std::string& fallback) {
        settings().promotionServer = primary;
        settings().promotionFallbackHost = fallback;
    }
    // Frames, with the transfers given time, until done() holds or the bound passes.
    template <class Done>
    bool pumpUntil(Done done, int maxMs = 10000) {
        // A steady clock is used because the transfers take real time, and a change of the system
        // time must not stretch or cut the bound.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        // The condition is looked at before the first frame, so nothing advances if it already
        // holds. A false result means that the time ran out.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            // Transfers move on here, in real time, and the frame after it gives the game its turn
            // to act on what has arrived.
            world.http.wait(5);
            world.frames(1);
        }
        return true;
    }
    // Frames for a while, so that a request that should not come would have come.
    void settle(int ms = 200) {
        // The condition never holds, so the whole time is used up and the result carries no
        // meaning.
        pumpUntil([] { return false; }, ms);
    }
    // What the client tried to send, including requests that found nobody listening.
    // StubServer::seen() holds only those that arrived.
    std::vector<json> sent() const { return world.http.recorder().lines(); }
    std::string writable(const std::string& name) const {
        return world.files.writablePath() + name;
    }
    // A plain scene on the stage, for the overlay to land on.
    std::shared_ptr<engine::Scene> stage() {
        auto scene = engine::Scene::create();
        world.director.runWithScene(scene);
        // The frame puts the scene on the stage. Until then a scene change is pending and the
        // overlay would wait for it.
        world.frames(1);
        return scene;
    }
    // The host records all native calls in one list, so the ones for a single method are picked
    // out, still in order.
    std::vector<json> hostCalls(const std::string& method) const {
        std::vector<json> calls;
        for (auto& line : world.host.recorder().lines())
            if (line["method"] == method) calls.push_back(line);
        return calls;
    }
    std::vector<std::string> urlsOpened() const {
        std::vector<std::string> urls;
        for (auto& line : world.urls.recorder().lines()) urls.push_back(line["url"]);
        return urls;
    }
};

// Counts lines that match in full and have the given level. Lines with a variable tail are counted
// by their start in countStarting.
int countLines(const engine::LogCapture& log, LogLevel level, const std::string& text) {
    int n = 0;
    for (auto& line : log.lines())
        if (line.level == level && line.text == text) ++n;
    return n;
}

int countStarting(const engine::LogCapture& log, const std::string& prefix) {
    int n = 0;
    // rfind with position 0 can match only at the very start, so the rest of a long line is not
    // searched.
    for (auto& line : log.lines())
        if (line.text.rfind(prefix, 0) == 0) ++n;
    return n;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk when
// the function returns.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    // Binary mode and a raw stream iterator keep every byte, blanks and line ends included. A file
    // that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A real PNG of the promotion server's, as a cached promotion image.
void cacheImage(const std::string& path) {
    fs::copy_file(std::string(PROMO_IMAGES_DIR) + "/skyhop.png", path,
                  fs::copy_options::overwrite_existing);
}

// The app name goes into both store links, so the link that is opened shows which entry was used
// and for which platform.
json entry(const std::string& appName, const std::string& imgName, const std::string& link = "") {
    return {{"appName", appName},
            {"imgName", imgName},
            {"downFileLink", link},
            {"link_android", "market://details?id=" + appName},
            {"link_ios", "http://localhost:1/store/" + appName}};
}

engine::Vec2 centreOf(const engine::Node& n) {
    return n.convertToWorldSpace({n.contentSize().width / 2, n.contentSize().height / 2});
}

// Both touches fall on the same point within one frame, which a button takes as a click.
void tap(GameWorld& world, engine::Vec2 at) {
    world.director.queueTouch(engine::TouchPhase::Began, at);
    world.director.queueTouch(engine::TouchPhase::Ended, at);
    world.frames(1);
}

}  // namespace

// ---------------------------------------------------------------- the list fetch

TEST(PromotionProtocol, AListThatNeverComesCosts21RequestsElevenOfThemToThePrimary) {
    // Both servers answer, but with status 500, so each request is a complete exchange that still
    // counts as a failure.
    StubServer primary([](const Seen&, int) { return always(500, "down"); });
    StubServer fallback([](const Seen&, int) { return always(500, "down"); });
    ASSERT_TRUE(primary.running() && fallback.running());
    Promo p;
    p.pointAt(primary.numeric(), fallback.named());
    engine::LogCapture log;
    HTTP client;
    client.GetAppList();
    // The wait ends at 21, and the settling time after it gives a 22nd request the chance to show
    // itself.
    ASSERT_TRUE(p.pumpUntil([&] { return primary.count() + fallback.count() >= 21; }));
    p.settle();

    // The first request and ten repeats go to the primary. Then the client changes over, and the
    // remaining ten go to the fallback.
    EXPECT_EQ(primary.count(), 11);
    EXPECT_EQ(fallback.count(), 10);
    // The last failure logs its retry line as well, although no request follows it, so both lines
    // come to 21.
    EXPECT_EQ(countLines(log, LogLevel::Plain, "retry 93"), 21);
    EXPECT_EQ(countLines(log, LogLevel::Plain, "send GetAppList"), 21);
    std::vector<Seen> all = primary.seen();
    for (auto& s : fallback.seen()) all.push_back(s);
    // The change of endpoint must alter nothing but the host: method, path, id and signature are
    // the same in all 21.
    for (const Seen& s : all) {
        EXPECT_EQ(s.method, "POST");
        EXPECT_EQ(s.path, "/corvane/Network.php");
        EXPECT_EQ(s.params.at("reqestId"), "1001");
        EXPECT_EQ(s.params.at("sig"), kSigList);
    }
    EXPECT_TRUE(client._appList.empty());
    EXPECT_FALSE(client._curShowImg);
    // Having given up, the client stays on the fallback and does not go back to the primary.
    EXPECT_EQ(client._url_post, "http://" + fallback.named() + "/corvane/Network.php");
}

TEST(PromotionProtocol, AListAtTheTwelfthAttemptComesFromTheFallbackWhichKeepsLaterPosts) {
    // The fallback serves two kinds of request. Only the click count carries an appName, so its
    // presence decides which reply is sent.
    StubServer fallback([](const Seen& s, int) {
        return always(200, s.params.count("appName") ? R"({"ret": 0, "msg": "ok"})" : kListOk);
    });
    Promo p;
    // Here the primary refuses the connection outright, while in the test above it answered with
    // an error. Both use up the same attempts.
    const std::string dead = "127.0.0.1:" + std::to_string(deadPort());
    p.pointAt(dead, fallback.named());
    engine::LogCapture log;
    HTTP client;
    client.GetAppList();
    ASSERT_TRUE(p.pumpUntil([&] { return log.contains("Down file list is null!"); }));

    auto sent = p.sent();
    // The client's own record is used because the first eleven requests never reach a server: 11
    // refused and 1 answered.
    ASSERT_EQ(sent.size(), 12u);
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_EQ(sent[i]["url"], "http://" + dead + "/corvane/Network.php") << i;
    EXPECT_EQ(sent[11]["url"], "http://" + fallback.named() + "/corvane/Network.php");
    // A refused connection has a log line of its own, different from that for a bad status, but is
    // followed by the same retry line.
    EXPECT_EQ(countStarting(log, "发起请求失败："), 11);
    EXPECT_EQ(countLines(log, LogLevel::Plain, "retry 93"), 11);
    EXPECT_EQ(fallback.count(), 1);

    // The click count goes where the list came from.
    client.addAppTimes();
    ASSERT_TRUE(p.pumpUntil([&] { return log.contains("Add times success."); }));
    ASSERT_EQ(fallback.count(), 2);
    // Index 0 is the list request that the fallback answered before.
    const Seen click = fallback.seen()[1];
    EXPECT_EQ(click.params.at("reqestId"), "1002");
    EXPECT_EQ(click.params.at("appName"), kOwn);
}

TEST(PromotionProtocol, EveryKindOfFailedReplyIsRetriedOnceAndLoggedInShort) {
    // Taken from the shipped settings, so the sizes below follow the cap if it is changed.
    const std::size_t cap = shippedSettings().promotionListMaxBytes;
    // A good reply, padded with blanks to a size.
    auto sized = [](std::size_t size) {
        // JSON allows blanks after the value, so the padded reply stays valid at any size. If it
        // is refused, the size alone is the reason.
        std::string body = kListOk;
        body.resize(size, ' ');
        return body;
    };
    // Properly closed, so only its depth can make the reader turn it down.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // A list that is long but well within the rules. It must be accepted in full, while its log
    // line is still cut.
    json big = json::array();
    for (int i = 0; i < 3000; ++i) big.push_back({{"appName", "com.x." + std::to_string(i)}});
    // Sizes past the cap are reported by the transfer and not by the reader of the reply, hence
    // the line with the engine's error code.
    const std::string cutOff =
        "发起请求失败：" + std::to_string(engine::HttpClient::errorTooLarge) + ",";
    struct Case {
        const char* what;
        Reply first;
        std::string logged;       // a plain line the failure writes, empty for none
        std::string starts = {};  // the start of a line it writes, empty for none
        bool accepted = false;    // no failure after all
        std::size_t entries = 0;
    };
    // The client wants status 200 and JSON whose ret is the number 0, so "0" as text fails as
    // well. A body of exactly the cap passes and one byte more does not, whether or not its length
    // was announced. The cases 100,000 deep would exhaust the stack of a reader that recursed
    // without a limit.
    const Case cases[] = {
        {"status 500", {500, "oops"}, "请求结束，但没有返回 200 响应代码，错误码为：500"},
        {"status 404",
         {404, "{\"ret\": 0, \"msg\": []}"},
         "请求结束，但没有返回 200 响应代码，错误码为：404"},
        {"bad signature", {200, R"({"ret": 10011, "msg": "signature mismatch"})"}, ""},
        {"ret as text", {200, R"({"ret": "0", "msg": []})"}, ""},
        {"no ret", {200, R"({"msg": []})"}, ""},
        {"not JSON", {200, "<html>not json</html>"}, "<html>not json</html>"},
        {"bare number", {200, "42"}, "42"},
        {"null", {200, "null"}, "null"},
        {"announced past the cap", {200, sized(cap + 1)}, "", cutOff},
        {"chunked past the cap", {200, sized(cap + 1), true}, "", cutOff},
        {"at the cap", {200, sized(cap)}, "", "", true},
        {"chunked at the cap", {200, sized(cap), true}, "", "", true},
        {"opened 100,000 deep", {200, std::string(100000, '[')}, "", "[[[["},
        {"nested 100,000 deep", {200, nested(100000)}, "", "[[[["},
        {"a list nested past the limit",
         {200, R"({"ret": 0, "msg": )" + nested(70) + "}"},
         R"({"ret": 0, "msg": )" + nested(70) + "}"},
        {"300 KB that is not JSON", {200, std::string(300000, 'x')}, "", "xxxx"},
        {"a list of 3,000 entries",
         {200, json{{"ret", 0}, {"msg", big}}.dump()},
         "",
         "[\n",
         true,
         3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first reply is the one under test. The second is good, so a failure costs
        // exactly one more request and the wait below comes to an end.
        StubServer server(
            [&](const Seen&, int n) { return n == 1 ? c.first : always(200, kListOk); });
        Promo p;
        p.pointAt(server.numeric(), server.named());
        engine::LogCapture log;
        HTTP client;
        client.GetAppList();
        // An accepted empty list shows up in the log and a list with entries in _appList, so
        // either one marks the end of the fetch.
        ASSERT_TRUE(p.pumpUntil(
            [&] { return log.contains("Down file list is null!") || !client._appList.empty(); }));
        p.settle(50);
        EXPECT_EQ(server.count(), c.accepted ? 1 : 2);
        EXPECT_EQ(countLines(log, LogLevel::Plain, "retry 93"), c.accepted ? 0 : 1);
        EXPECT_EQ(client._appList.size(), c.entries);
        if (!c.logged.empty()) {
            EXPECT_EQ(countLines(log, LogLevel::Plain, c.logged), 1);
        }
        if (!c.starts.empty()) {
            EXPECT_EQ(countStarting(log, c.starts), 1);
        }
        // Each line holds at most a few kilobytes of the reply, and says what it left out.
        for (const auto& line : log.lines()) EXPECT_LE(line.text.size(), 4096u + 64);
        // These bodies are far longer than the 4096 bytes a line may hold, so the note about the
        // cut has to be there.
        if (c.starts == "xxxx" || c.starts == "[[[[" || c.entries) {
            EXPECT_TRUE(log.contains(" more bytes cut]"));
        }
        // The retry stays at the primary endpoint.
        if (!c.accepted) {
            EXPECT_EQ(p.sent()[1]["url"], "http://" + server.numeric() + "/corvane/Network.php");
        }
    }
}

TEST(PromotionProtocol, TheDeviceIdAndThePathFollowThePlatform) {
    struct Case {
        Platform platform;
        const char* phonemodel;
        const char* path;
    };
    // Android has a script of its own, and the other platforms share one. Linux has no device id
    // to give, and the field then goes out empty.
    const Case cases[] = {
        {Platform::IPhone, "1234567890", "/corvane/Network.php"},
        {Platform::IPad, "1234567890", "/corvane/Network.php"},
        {Platform::Mac, "1234567890", "/corvane/Network.php"},
        {Platform::Android, "1234567890", "/corvane/Network_android.php"},
        {Platform::Windows, "1234567890", "/corvane/Network.php"},
        {Platform::Linux, "", "/corvane/Network.php"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Device::platformName(c.platform));
        StubServer server([](const Seen&, int) { return always(200, kListOk); });
        Promo p(c.platform);
        p.pointAt(server.numeric(), server.named());
        HTTP client;
        client.GetAppList();
        ASSERT_TRUE(p.pumpUntil([&] { return server.count() == 1; }));
        // A copy of the first request, taken only once it is known to have arrived.
        const Seen s = server.seen()[0];
        EXPECT_EQ(s.path, c.path);
        ASSERT_TRUE(s.params.count("phonemodel"));  // sent even when empty
        EXPECT_EQ(s.params.at("phonemodel"), c.phonemodel);
    }
}

TEST(PromotionProtocol, OwnPackageIdComesFromTheIosHostElseFromTheSettings) {
    struct Case {
        Platform platform;
        const char* expected;
    };
    const Case cases[] = {{Platform::IPhone, "com.answer.of.host"},
                          {Platform::IPad, "com.answer.of.host"},
                          {Platform::Android, kOwn},
                          {Platform::Mac, kOwn},
                          {Platform::Linux, kOwn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Device::platformName(c.platform));
        Promo p(c.platform);
        // The answer is set on all platforms, which is what shows that Android and the desktops do
        // not take it. The client reads the id while it is constructed, so this has to come first.
        p.world.host.setPackageName("com.answer.of.host");
        HTTP client;
        EXPECT_EQ(client._curAppName, std::optional<std::string>(c.expected));
    }
}

// The fields must be a JSON object. Anything else is refused before a request is made, with an
// error line and without a call to the handler, so a caller must not wait for one.
TEST(PromotionProtocol, FieldsThatAreNotARecordSendNothing) {
    Promo p;
    engine::LogCapture log;
    HTTP client;
    int called = 0;
    // An array that looks like a key and a value, and a string that looks like a query. Neither
    // has named fields that could be signed or encoded.
    for (const json& fields : {json::array({"reqestId", "1001"}), json("reqestId=1001")})
        client.sendRequest("POST", "http://127.0.0.1:1/corvane/Network.php", fields,
                           [&](const HTTP::Outcome&) { ++called; });
    p.settle(50);
    EXPECT_TRUE(p.sent().empty());
    EXPECT_EQ(called, 0);
    EXPECT_EQ(
        countLines(log, LogLevel::Error, "Http:sendRequest method parameter is not a table object"),
        2);
}

// ---------------------------------------------------------------- the download

TEST(PromotionDownload, ThreeRefusalsThenTheImageMakeFourRequestsAndOneWrite) {
    // Well over the 1024 bytes below which a body is not written, so the size cannot stand in the
    // way.
    const std::string image(5000, 'i');
    // The refusals carry big bodies too: only the 200 body may land in the file.
    StubServer server([&](const Seen&, int n) {
        return n <= 3 ? always(404, std::string(3000, 'n')) : always(200, image);
    });
    Promo p;
    engine::LogCapture log;
    HTTP client;
    int called = 0;
    client.getFile(server.url("/promo/pic.png"), "pic_en.png", [&] { ++called; });
    // The wait ends with the first call, and settling afterwards would let a second one be
    // counted.
    ASSERT_TRUE(p.pumpUntil([&] { return called > 0; }));
    p.settle();

    EXPECT_EQ(called, 1);
    EXPECT_EQ(server.count(), 4);
    EXPECT_EQ(readFile(p.writable("pic_en.png")), image);
    // Each refusal logs its status and its headers once, and the successful fourth reply is not
    // among them.
    EXPECT_EQ(countLines(log, LogLevel::Plain, "REQUEST - getResponseStatusCode() = 404"), 3);
    EXPECT_EQ(countStarting(log, "REQUEST - getResponseHeadersString() =\nHTTP/1.1 404"), 3);
    // The repeats must be the same request as the first, with the same signature and file name.
    for (const Seen& s : server.seen()) {
        EXPECT_EQ(s.method, "GET");
        EXPECT_EQ(s.path, "/promo/pic.png");
        EXPECT_EQ(s.params.at("reqestId"), "1000");
        EXPECT_EQ(s.params.at("filename"), "pic_en.png");
        EXPECT_EQ(s.params.at("phonemodel"), "");
        EXPECT_EQ(s.params.at("sig"), kSigDownload);
    }
    // The client's record keeps the query as it was sent, which the server's decoded fields no
    // longer show.
    for (const json& line : p.sent()) {
        const std::string url = line["url"];
        EXPECT_EQ(url.rfind(server.url("/promo/pic.png?"), 0), 0u) << url;
        EXPECT_EQ(url.back(), '&') << url;
    }
}

TEST(PromotionDownload, TheQueryHoldsEveryFieldEncodedAndEndsWithAnAmpersand) {
    struct Case {
        std::string filename;
        std::string encoded;
    };
    // The second name holds a blank and the characters &, = and ?. Sent as they are, "&sig=x"
    // would read as a field of its own beside the real signature. Encoded, & becomes %26 and =
    // becomes %3D, and the server gets the name back whole.
    for (const Case& c :
         {Case{"pic_en.png", "pic_en.png"}, Case{"a b&sig=x?.png", "a%20b%26sig%3Dx%3F.png"}}) {
        SCOPED_TRACE(c.filename);
        StubServer server([](const Seen&, int) { return always(200, std::string(2000, 'i')); });
        Promo p;
        HTTP client;
        int called = 0;
        client.getFile(server.url("/promo/pic.png"), c.filename, [&] { ++called; });
        ASSERT_TRUE(p.pumpUntil([&] { return called > 0; }));
        ASSERT_EQ(p.sent().size(), 1u);
        // The fields stand in alphabetical order, and phonemodel keeps its place even though it is
        // empty here.
        EXPECT_EQ(p.sent()[0]["url"], server.url("/promo/pic.png?filename=") + c.encoded +
                                          "&phonemodel=&reqestId=1000&sig=" + kSigDownload + "&");
        ASSERT_EQ(server.count(), 1);
        EXPECT_EQ(server.seen()[0].params.at("filename"), c.filename);
        EXPECT_EQ(server.seen()[0].params.at("sig"), kSigDownload);
    }
}

// A body of 1025 bytes is stored and one of 1023 is written to the log instead. Exactly 1024 falls
// between the two rules and does neither. All three count as complete, so the callback runs once
// and nothing is repeated.
TEST(PromotionDownload, OnlyABodyLongerThan1024BytesIsWrittenAndSmallerOnesAreDumped) {
    struct Case {
        std::size_t size;
        bool written;
        bool dumped;
    };
    for (const Case c :
         {Case{1025, true, false}, Case{1024, false, false}, Case{1023, false, true}}) {
        SCOPED_TRACE(c.size);
        const std::string body(c.size, 'b');
        StubServer server([&](const Seen&, int) { return always(200, body); });
        Promo p;
        engine::LogCapture log;
        HTTP client;
        int called = 0;
        client.getFile(server.url("/promo/pic.png"), "pic_en.png", [&] { ++called; });
        ASSERT_TRUE(p.pumpUntil([&] { return called > 0; }));
        p.settle(50);
        EXPECT_EQ(called, 1);
        EXPECT_EQ(server.count(), 1);
        EXPECT_EQ(fs::exists(p.writable("pic_en.png")), c.written);
        if (c.written) {
            EXPECT_EQ(readFile(p.writable("pic_en.png")), body);
        }
        bool dumped = false;
        // Only a dump of the body can hold a thousand b's in a row. All three bodies are long
        // enough for that, so size alone does not decide the result.
        for (auto& line : log.lines())
            if (line.text.find(std::string(1000, 'b')) != std::string::npos) dumped = true;
        EXPECT_EQ(dumped, c.dumped);
    }
}

// After the last repeat the download simply stops. The callback means completion only, so whoever
// starts a download gets no word of its failure.
TEST(PromotionDownload, ADownloadThatNeverCompletesGivesUpWithoutCallingBack) {
    StubServer server([](const Seen&, int) { return always(404, "gone"); });
    Promo p;
    HTTP client;
    int called = 0;
    client.getFile(server.url("/promo/pic.png"), "pic_en.png", [&] { ++called; });
    // The bound is reached with the last request expected, and the settling time would reveal a
    // twelfth.
    ASSERT_TRUE(p.pumpUntil([&] { return server.count() >= 11; }));
    p.settle();
    // The first request and ten repeats.
    EXPECT_EQ(server.count(), 11);
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(fs::exists(p.writable("pic_en.png")));
}

TEST(PromotionDownload, AnImagePastItsCapEndsTheDownloadWithoutCallingBack) {
    // Above 1024, so that the body of exactly the cap is long enough to be written.
    constexpr std::size_t cap = 2000;
    struct Case {
        Reply reply;
        bool written;
    };
    const Case cases[] = {
        {{200, std::string(cap + 1, 'i')}, false},
        {{200, std::string(cap + 1, 'i'), true}, false},
        {{200, std::string(cap, 'i')}, true},
        {{200, std::string(cap, 'i'), true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reply.body.size()) + (c.reply.chunked ? " chunked" : ""));
        StubServer server([&](const Seen&, int) { return c.reply; });
        Promo p;
        p.settings().promotionImageMaxBytes = cap;
        engine::LogCapture log;
        HTTP client;
        int called = 0;
        client.getFile(server.url("/promo/pic.png"), "pic_en.png", [&] { ++called; });
        // The server counts a request before its reply has gone out, so the test also waits until
        // no transfer is active.
        ASSERT_TRUE(
            p.pumpUntil([&] { return server.count() == 1 && p.world.http.activeCount() == 0; }));
        p.settle(100);
        // A failure without completion is not repeated.
        EXPECT_EQ(server.count(), 1);
        // Going over the cap is final. Unlike a refusal, it brings neither a repeat nor a
        // callback.
        EXPECT_EQ(called, c.written ? 1 : 0);
        EXPECT_EQ(fs::exists(p.writable("pic_en.png")), c.written);
        EXPECT_EQ(log.contains("over its cap of 2000 bytes"), !c.written);
    }
}

// ---------------------------------------------------------------- the rotation and the cache

namespace {

// A launch with a stage and the images of A and B in the cache.
struct Rotation : Promo {
    using Promo::Promo;
    // One fetch of a launch on the same day: a fresh client given the list.
    struct Shown {
        int id = 0;
        bool overlay = false;
    };
    // The client is new each time, but the counter lives in the preferences, so successive calls
    // walk on through the list as successive launches do.
    Shown fetch(const std::vector<json>& list) {
        HTTP client;
        // The list is put in directly, so the test needs neither a server nor a list request.
        client._appList = list;
        client.showPush();
        // Read straight away, because a cached image brings up the overlay without waiting for a
        // transfer.
        Shown shown{client._id, client._curShowImg != nullptr};
        // The overlay is taken down so that the next fetch finds the stage as this one did.
        if (client._curShowImg) client.removeCallback();
        return shown;
    }
    // The default is a value the counter does not take in these tests, so a key that was never
    // written cannot pass for the -1 of a fresh start.
    int counter() { return world.prefs->getInteger("curImgId", -99); }
};

}  // namespace

TEST(PromotionRotation, EachFetchTakesTheNextEntryAndSkipsOwnOnce) {
    Rotation r;
    r.stage();
    cacheImage(r.writable("a_en.png"));
    cacheImage(r.writable("b_en.png"));
    const std::vector<json> list = {entry("com.a", "img/a.png"), entry("com.b", "img/b.png"),
                                    entry(kOwn, "img/own.png")};
    engine::LogCapture log;
    struct Step {
        int id;
        int counter;
    };
    // The counter starts at -1 and goes up by one per fetch, and the entry is the counter modulo
    // the list's length, with _id one higher. The third fetch reaches 2, the app's own entry, and
    // steps on to 3, where 3 % 3 = 0 gives entry 1 again. The counter itself is not wrapped.
    const Step steps[] = {{1, 0}, {2, 1}, {1, 3}, {2, 4}};
    for (const Step& s : steps) {
        auto shown = r.fetch(list);
        EXPECT_EQ(shown.id, s.id) << s.counter;
        EXPECT_TRUE(shown.overlay) << s.counter;
        EXPECT_EQ(r.counter(), s.counter);
    }
    // The skip logs the new entry once more.
    EXPECT_EQ(countLines(log, LogLevel::Plain, std::string("com.a\t") + kOwn), 3);
    EXPECT_TRUE(r.sent().empty()) << "a cached image is not downloaded";
}

TEST(PromotionRotation, AListOfOnlyThisAppShowsIt) {
    Rotation r;
    r.stage();
    cacheImage(r.writable("own_en.png"));
    auto shown = r.fetch({entry(kOwn, "img/own.png")});
    EXPECT_EQ(shown.id, 1);
    EXPECT_TRUE(shown.overlay);
    // The skip is made once and not repeated. The counter goes from 0 to 1, 1 % 1 = 0 leads back
    // to the same entry, and that one is shown. Skipping until a foreign entry came up would never
    // end here.
    EXPECT_EQ(r.counter(), 1);
}

TEST(PromotionRotation, ANewDayOfTheYearStartsAgainFromTheFront) {
    // The date is taken from the game's clock, the same one the client will compare with.
    Rotation probe;
    const engine::LocalDate today = probe.world.clock.localDate();
    // Gives a day from 1 to 365 that is never today's: 40 becomes 41 and 365 becomes 1.
    const int otherDay = today.yearDay % 365 + 1;
    struct Case {
        std::string stored;
        bool reset;
    };
    // Only a yday that is a number and equal to today's keeps the counter. The year is not looked
    // at, so the same day three years ago counts as today, while the day given as text counts as
    // another one.
    const Case cases[] = {
        {"{}", true},
        {"not json", true},
        {json{{"yday", otherDay}, {"year", today.year}}.dump(), true},
        {json{{"yday", std::to_string(today.yearDay)}}.dump(), true},
        {json{{"yday", today.yearDay}, {"year", today.year - 3}}.dump(), false},
        // Nested past the reader's limit: not JSON, whatever "yday" says.
        {R"({"yday": )" + std::to_string(today.yearDay) + R"(, "x": )" + std::string(70, '[') +
             std::string(70, ']') + "}",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.substr(0, 40));
        Rotation r;
        r.stage();
        cacheImage(r.writable("a_en.png"));
        cacheImage(r.writable("b_en.png"));
        // The client compares the date when it is constructed, so both values have to be stored
        // before that.
        r.world.prefs->setString("curDate", c.stored);
        r.world.prefs->setInteger("curImgId", 0);  // yesterday's A was shown
        HTTP client;
        if (c.reset) {
            // -1 is one step before the front, so the next promotion raises it to 0 and shows A.
            EXPECT_EQ(r.counter(), -1);
            const json date = json::parse(r.world.prefs->getString("curDate", ""));
            EXPECT_EQ(date["yday"], today.yearDay);
        } else {
            EXPECT_EQ(r.counter(), 0);
            EXPECT_EQ(r.world.prefs->getString("curDate", ""), c.stored);
        }
        client._appList = {entry("com.a", "img/a.png"), entry("com.b", "img/b.png")};
        client.showPush();
        // After a reset the counter goes from -1 to 0, which is entry 1. Without one it goes from
        // 0 to 1, which is entry 2.
        EXPECT_EQ(client._id, c.reset ? 1 : 2);
        if (client._curShowImg) client.removeCallback();
    }
}

TEST(PromotionRotation, TheLanguageTokenPicksTheCachedFileOrDownloadsTheOther) {
    struct Case {
        const char* lang;
        const char* file;
        int downloads;
    };
    for (const Case c : {Case{"en", "pic_en.png", 0}, Case{"zh", "pic_cn.png", 1}}) {
        SCOPED_TRACE(c.lang);
        const std::string png = readFile(std::string(PROMO_IMAGES_DIR) + "/skyhop.png");
        StubServer server([&](const Seen&, int) { return always(200, png); });
        Rotation r(Platform::Linux, c.lang);
        r.stage();
        // Just the English file is in the cache. An English launch shows it without a request, and
        // a Chinese one finds no file under its own name.
        cacheImage(r.writable("pic_en.png"));
        HTTP client;
        client._appList = {entry("com.a", "promo/pic.png", server.url("/promo/pic.png"))};
        client.showPush();
        // With the cached file the overlay is already there and the wait ends at once. Otherwise
        // it lasts until the download is through.
        ASSERT_TRUE(r.pumpUntil([&] { return client._curShowImg != nullptr; }));
        EXPECT_EQ(server.count(), c.downloads);
        if (c.downloads) {
            EXPECT_EQ(server.seen()[0].params.at("filename"), c.file);
        }
        EXPECT_TRUE(fs::exists(r.writable(c.file)));
        EXPECT_EQ(readFile(r.writable("pic_en.png")), png);  // the other file stays
        EXPECT_EQ(r.counter(), 0);
        client.removeCallback();
    }
}

TEST(PromotionRotation, ADownloadThatFailsLeavesTheCounterBehindAShortBodyMovesItOn) {
    struct Case {
        const char* what;
        Reply reply;
        int counter;
    };
    // A refusal never completes, so the counter stays at -1 and the next launch tries the same
    // entry. A short body does complete, and the counter moves on to 0 although nothing was
    // written.
    const Case cases[] = {{"refused", {404, "gone"}, -1}, {"too short", {200, "tiny"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StubServer server([&](const Seen&, int) { return c.reply; });
        Rotation r;
        r.stage();
        engine::LogCapture log;
        HTTP client;
        client._appList = {entry("com.a", "img/a.png", server.url("/img/a.png"))};
        client.showPush();
        // A single download would make eleven requests when refused, but the promotion as a whole
        // stops at ten, and the short body runs into the same limit.
        ASSERT_TRUE(r.pumpUntil([&] { return server.count() >= 10; }));
        r.settle();
        EXPECT_EQ(server.count(), 10) << "a promotion makes at most ten download requests";
        EXPECT_FALSE(client._curShowImg);
        EXPECT_FALSE(fs::exists(r.writable("a_en.png")));
        EXPECT_EQ(r.counter(), c.counter);
        EXPECT_GE(countLines(log, LogLevel::Plain, "retry 250"), 1);
    }
}

TEST(PromotionRotation, AnErrorPageSavedAsTheImageIsDownloadedAgainByTheNextLaunch) {
    const std::string png = readFile(std::string(PROMO_IMAGES_DIR) + "/skyhop.png");
    // Longer than 1024 bytes and sent with status 200, so the download takes it for an image and
    // stores it. Only the look at its content afterwards gives it away.
    const std::string page = "<html><body>" + std::string(3000, '.') + "</body></html>";
    StubServer server([&](const Seen&, int n) { return always(200, n == 1 ? page : png); });
    Rotation r;
    r.stage();
    const std::vector<json> list = {entry("com.a", "img/a.png", server.url("/img/a.png"))};
    {
        // The block ends this client's life before the next one is made. Files and preferences
        // stay in r, just as they would between two launches.
        engine::LogCapture log;
        HTTP client;
        client._appList = list;
        client.showPush();
        ASSERT_TRUE(r.pumpUntil([&] { return log.contains("is not a PNG image"); }));
        r.settle(100);
        EXPECT_FALSE(client._curShowImg);
        // The rejected file must go. If it stayed, the next launch would find it in the cache and
        // never ask for the real image.
        EXPECT_FALSE(fs::exists(r.writable("a_en.png")));
        EXPECT_TRUE(r.hostCalls("hideAds").empty()) << "the screen does not darken for it";
    }
    HTTP next;
    next._appList = list;
    next.showPush();
    ASSERT_TRUE(r.pumpUntil([&] { return next._curShowImg != nullptr; }));
    // One request for the page and one for the image, so the second launch did ask again.
    EXPECT_EQ(server.count(), 2);
    EXPECT_EQ(readFile(r.writable("a_en.png")), png);
    next.removeCallback();
}

TEST(PromotionRotation, AnImageNameWithoutALocalNameEndsTheStepQuietly) {
    Rotation r;
    r.stage();
    HTTP client;
    // Two folders in the first name and no name at all in the second, so neither gives a file to
    // look for in the cache.
    client._appList = {entry("com.a", "a/b/c.png", "http://127.0.0.1:1/x"), entry("com.b", "")};
    // Two steps, so that both entries have their turn.
    for (int i = 0; i < 2; ++i) {
        client.showPush();
        EXPECT_FALSE(client._curShowImg);
    }
    r.settle(50);
    EXPECT_TRUE(r.sent().empty());
    r.world.prefs->waitUntilWritten();  // no temporary of the store's own is still about
    for (auto& e : fs::directory_iterator(r.world.files.writablePath()))
        EXPECT_EQ(e.path().filename(), "preferences.json");
}

TEST(PromotionRotation, LocalFileNames) {
    struct Case {
        const char* imgName;
        std::optional<std::string> en;
        std::optional<std::string> cn;
    };
    // A name must be one folder, with or without a leading slash, and a file with a dot in it. The
    // folder is dropped and the language goes in before the first dot, so pic.tar.gz becomes
    // pic_en.tar.gz. No folder, two folders, a dot in the folder, a missing extension or a
    // backslash give no name.
    const Case cases[] = {
        {"img/pic.png", "pic_en.png", "pic_cn.png"},
        {"/img/pic.png", "pic_en.png", "pic_cn.png"},
        {"promo/pic.tar.gz", "pic_en.tar.gz", "pic_cn.tar.gz"},
        {"pic.png", std::nullopt, std::nullopt},
        {"a/b/c.png", std::nullopt, std::nullopt},
        {"img.x/pic.png", std::nullopt, std::nullopt},
        {"img/pic", std::nullopt, std::nullopt},
        {"img/p\\ic.png", std::nullopt, std::nullopt},
    };
    Promo en(Platform::Linux, "en");
    HTTP enClient;
    for (const Case& c : cases) EXPECT_EQ(enClient.getName(c.imgName), c.en) << c.imgName;
    // The language is looked up at each call and not kept from construction, so the same client
    // changes over to the Chinese names.
    en.world.context->device.language = "zh";
    for (const Case& c : cases) EXPECT_EQ(enClient.getName(c.imgName), c.cn) << c.imgName;
}

// ---------------------------------------------------------------- the overlay

namespace {

// A client with a promoted entry and its image in the cache, on an iPhone by default.
struct Overlay : Promo {
    explicit Overlay(Platform platform = Platform::IPhone) : Promo(platform) {
        // The name the English client would derive from "img/pic.png", so a file placed here
        // counts as cached.
        path = writable("pic_en.png");
        cacheImage(path);
        // Built in the body, after the Promo part has set up the app and the settings that the
        // client reads.
        client = std::make_unique<HTTP>();
        client->_appList = {entry("com.a", "img/pic.png"), entry("com.b", "img/b.png")};
        // _id counts from 1, so 2 stands for com.b, and that is the entry whose link Yes has to
        // open.
        client->_id = 2;
    }
    engine::LayerColor* layer() const { return client->_curShowImg.get(); }
    // The image is child 0, No is 1 and Yes is 2. They are added only after the fade-in, and until
    // then at() throws instead of reading past the end.
    engine::Node* child(std::size_t i) const { return layer()->children().at(i).get(); }

    std::string path;
    // Goes before the Promo base does, so the client is destroyed while the world it works with
    // still exists.
    std::unique_ptr<HTTP> client;
};

// Whether every node of the tree but `skip` is paused (or every one running).
bool allPaused(const engine::Node& node, const engine::Node* skip, bool paused) {
    // Returning here leaves out the node and everything below it, since the overlay has to keep
    // running while the rest stands still.
    if (&node == skip) return true;
    if (node.isPaused() != paused) return false;
    for (auto& c : node.children())
        if (!allPaused(*c, skip, paused)) return false;
    return true;
}

}  // namespace

TEST(PromotionOverlay, WaitsOutAPendingReplacementAndLandsOnTheNewScene) {
    Overlay o;
    auto oldScene = o.stage();
    auto newScene = engine::Scene::create();
    // The change only takes place with the next frame. Until then the old scene is still on stage,
    // and an overlay put on it would go away with it.
    o.world.director.replaceScene(newScene);
    o.client->createImg(o.path);
    // While it waits the client must not have hidden the banner either, because nothing is on the
    // screen yet that calls for it.
    EXPECT_FALSE(o.layer());
    EXPECT_TRUE(o.hostCalls("hideAds").empty());
    o.world.frames(1);
    ASSERT_TRUE(o.layer());
    EXPECT_EQ(o.layer()->parent(), newScene.get());
    // The outgoing scene was never paused. Only the scene that carries the overlay is frozen.
    EXPECT_FALSE(oldScene->isPaused());
    EXPECT_TRUE(newScene->isPaused());
    // The waiting timer has done its work and must be gone, or it would try to bring up the
    // overlay again in later frames.
    EXPECT_FALSE(o.client->_handleWaitForReplace &&
                 o.world.director.scheduler().isScheduled(*o.client->_handleWaitForReplace));
    EXPECT_EQ(o.hostCalls("hideAds").size(), 1u);
}

// No scene is put on stage here. The client has to notice this before it hides the banner or
// pauses anything, since no overlay would come that could undo it.
TEST(PromotionOverlay, WithoutARunningSceneNothingIsPaused) {
    Overlay o;
    engine::LogCapture log;
    o.client->_retryTimes = 4;
    o.client->createImg(o.path);
    EXPECT_FALSE(o.layer());
    EXPECT_EQ(countLines(log, LogLevel::Error, "HTTP:createImg running scene is nil!"), 1);
    EXPECT_TRUE(o.hostCalls("hideAds").empty());
}

TEST(PromotionOverlay, FreezesARunningPlaySceneFadesInAndShowsImageAndButtons) {
    Overlay o;
    // Set as for a replay, so that no title overlay lies between the tap and the run.
    app->_coutinue = true;
    auto scene = std::make_shared<MainScene>();
    o.world.director.runWithScene(scene);
    o.world.frames(1);
    tap(o.world, {320, 500});  // starts the run
    o.world.frames(3);
    // The run has to be moving here. If it stood still, the later checks that ball and path keep
    // their place would prove nothing.
    ASSERT_NE(scene->ballSpeed, 0);
    ASSERT_TRUE(scene->Update_);
    engine::Scheduler& timers = o.world.director.scheduler();
    engine::LogCapture log;

    // A value other than zero, so that the reset by createImg can be seen.
    o.client->_retryTimes = 7;
    o.client->createImg(o.path);
    ASSERT_TRUE(o.layer());
    EXPECT_EQ(o.client->_retryTimes, 0);
    EXPECT_EQ(countLines(log, LogLevel::Plain, "##### "), 1);
    EXPECT_EQ(o.layer()->parent(), scene.get());
    // High above the path's tiles, whose order starts at 200000, so the overlay covers them all.
    EXPECT_EQ(o.layer()->localZOrder(), 1000000);
    EXPECT_EQ(o.layer()->color(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(o.layer()->opacity(), 0);
    EXPECT_EQ(o.layer()->contentSize(), engine::Size(app->width(), app->height()));
    EXPECT_FALSE(o.layer()->isPaused());
    // The pause goes through the whole tree below the scene, leaving out the overlay, which still
    // needs its own fade and buttons.
    EXPECT_TRUE(allPaused(*scene, o.layer(), true));
    // Timers belong to the scheduler and not to the nodes, so pausing the nodes would not stop the
    // run loop. It has to be paused as well.
    EXPECT_TRUE(timers.isTimerPaused(*scene->Update_));
    if (scene->_color) {
        EXPECT_TRUE(timers.isTimerPaused(*scene->_color));
    }
    ASSERT_EQ(o.hostCalls("hideAds").size(), 1u);
    EXPECT_EQ(o.hostCalls("hideAds")[0]["class"], "AppController");

    const engine::Vec2 ball = scene->_ball->position();
    const engine::Vec2 path = scene->centerNode->position();
    // A quarter of a second, half of the fade-in, so the darkness must lie somewhere between its
    // two ends.
    o.world.frames(15);
    EXPECT_GT(o.layer()->opacity(), 0);
    EXPECT_LT(o.layer()->opacity(), 180);
    EXPECT_TRUE(o.layer()->children().empty()) << "only the darkening for the first 0.5 s";
    // 15 + 17 = 32 frames, just past the 30 of the half-second fade. The image and both buttons
    // have been added by then.
    o.world.frames(17);
    EXPECT_EQ(o.layer()->opacity(), 180);
    ASSERT_EQ(o.layer()->children().size(), 3u);
    EXPECT_EQ(scene->_ball->position(), ball);
    EXPECT_EQ(scene->centerNode->position(), path);

    auto* image = dynamic_cast<engine::Sprite*>(o.child(0));
    auto* no = dynamic_cast<engine::ui::Button*>(o.child(1));
    auto* yes = dynamic_cast<engine::ui::Button*>(o.child(2));
    // Each cast gives null for a node of another type, so this checks the order of the children
    // before they are used.
    ASSERT_TRUE(image && no && yes);
    const float cx = app->cx(), cy = app->cy();
    const float w = image->contentSize().width, h = image->contentSize().height;
    // The distance from the centre of a button to the nearest edges of the image, about 46.7. It
    // is the same sideways and upwards, which puts No in the lower left corner and Yes in the
    // lower right.
    const float inset = 140.f / 3;
    EXPECT_GT(w, 0);
    EXPECT_EQ(image->position(), engine::Vec2(cx, cy));
    EXPECT_EQ(no->normalFile(), "buttonNo.png");
    EXPECT_EQ(yes->normalFile(), "buttonYes.png");
    EXPECT_FLOAT_EQ(no->scaleX(), 0.5f);
    EXPECT_FLOAT_EQ(yes->scaleY(), 0.5f);
    EXPECT_NEAR(no->position().x, cx - w / 2 + inset, 1e-3);
    EXPECT_NEAR(no->position().y, cy - h / 2 + inset, 1e-3);
    EXPECT_NEAR(yes->position().x, cx + w / 2 - inset, 1e-3);
    EXPECT_NEAR(yes->position().y, cy - h / 2 + inset, 1e-3);

    // No: the run goes on from where it stood.
    tap(o.world, centreOf(*no));
    // Long enough for the fade-out, after which the overlay is removed and everything it paused
    // goes on.
    o.world.frames(35);
    EXPECT_FALSE(o.layer());
    EXPECT_TRUE(allPaused(*scene, nullptr, false));
    EXPECT_FALSE(timers.isTimerPaused(*scene->Update_));
    EXPECT_EQ(o.hostCalls("showAds").size(), 1u);
    o.world.frames(2);
    // That the ball moves again shows that the run loop really works and has not just lost its
    // pause mark.
    EXPECT_NE(scene->_ball->position().x, ball.x);
    EXPECT_TRUE(fs::exists(o.path)) << "an image that loads stays cached";
}

TEST(PromotionOverlay, YesOpensTheLinkEachTimeAndOnlyNoTakesItDownOnce) {
    struct Case {
        Platform platform;
        const char* hostClass;
        const char* link;
    };
    const Case cases[] = {
        {Platform::IPhone, "AppController", "http://localhost:1/store/com.b"},
        {Platform::Android, "BridgeJNI", "market://details?id=com.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostClass);
        Overlay o(c.platform);
        auto scene = o.stage();
        // An idle timer that belongs to no scene. It shows whether taking down the overlay also
        // wakes timers that the client did not create.
        auto timer = o.world.director.scheduler().schedule([](float) {}, 0);
        o.client->createImg(o.path);
        o.world.frames(32);
        ASSERT_TRUE(o.layer());
        ASSERT_EQ(o.layer()->children().size(), 3u);
        engine::Node* image = o.child(0);
        engine::Node* no = o.child(1);
        engine::Node* yes = o.child(2);

        tap(o.world, centreOf(*yes));
        tap(o.world, centreOf(*yes));
        tap(o.world, centreOf(*image));  // the image, away from the buttons
        // Two taps on Yes and one on the image make three openings of the same link. None of them
        // closes the overlay, so the scene stays paused and the banner hidden.
        EXPECT_EQ(o.urlsOpened(), std::vector<std::string>(3, c.link));
        ASSERT_TRUE(o.layer());
        EXPECT_TRUE(scene->isPaused());
        EXPECT_TRUE(o.hostCalls("showAds").empty());

        // Twice within the fade-out: one take-down.
        tap(o.world, centreOf(*no));
        // Ten frames into the fade-out the overlay is still there and its No button can still be
        // hit, which is the moment for the second tap.
        o.world.frames(10);
        ASSERT_TRUE(o.layer());
        EXPECT_LT(o.layer()->opacity(), 180);
        tap(o.world, centreOf(*no));
        // Time enough for a second take-down to run its course, if the second tap had started one.
        o.world.frames(60);
        EXPECT_FALSE(o.layer());
        EXPECT_TRUE(scene->children().empty());
        EXPECT_FALSE(scene->isPaused());
        EXPECT_FALSE(o.world.director.scheduler().isTimerPaused(timer));
        const auto hide = o.hostCalls("hideAds");
        const auto show = o.hostCalls("showAds");
        // One hide and one show, in that order. A second show would mean that the take-down had
        // run twice.
        ASSERT_EQ(hide.size(), 1u);
        ASSERT_EQ(show.size(), 1u);
        EXPECT_EQ(show[0]["class"], c.hostClass);
        EXPECT_LT(hide[0]["frame"].get<long>(), show[0]["frame"].get<long>());
        if (c.platform == Platform::Android) {
            EXPECT_EQ(show[0]["signature"], "()V");
        }
        EXPECT_EQ(o.urlsOpened().size(), 3u);
    }
}

TEST(PromotionOverlay, AnImageThatCannotBeShownLeavesTheCacheAndTheGameRunning) {
    // PNG stores width and height with the highest byte first: 100000 is 0x000186A0 and becomes 00
    // 01 86 A0.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    const std::string png = readFile(std::string(PROMO_IMAGES_DIR) + "/skyhop.png");
    struct Case {
        const char* what;
        std::string file;
        bool darkens;  // known only once decoded, at the end of the fade-in
    };
    // The first two files give themselves away in their opening bytes, so the screen never
    // darkens. The header of the second is given with its length of 16, since its zero bytes would
    // otherwise end the string, and claims 10,000,000,000 pixels. The third has a good header and
    // fails only when it is decoded.
    const Case cases[] = {
        {"an error page", "<html>" + std::string(3000, 'x') + "</html>", false},
        {"a header claiming a vast area",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(100000) + be32(100000) +
             std::string(3000, '\0'),
         false},
        {"a cut-off image", png.substr(0, 3000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overlay o;
        auto scene = o.stage();
        auto timer = o.world.director.scheduler().schedule([](float) {}, 0);
        // Replaces the good image that the Overlay put into the cache.
        writeFile(o.path, c.file);
        engine::LogCapture log;
        o.client->createImg(o.path);
        EXPECT_EQ(o.layer() != nullptr, c.darkens);
        // Past the 30 frames of the fade-in, so the file that is only found out on decoding has
        // failed too and its overlay has been taken down.
        o.world.frames(40);
        EXPECT_FALSE(o.layer());
        EXPECT_TRUE(scene->children().empty());
        EXPECT_FALSE(scene->isPaused());
        EXPECT_FALSE(o.world.director.scheduler().isTimerPaused(timer));
        // Either neither call was made or both were. A banner that had been hidden and not shown
        // again would stay away for the rest of the run.
        EXPECT_EQ(o.hostCalls("hideAds").size(), o.hostCalls("showAds").size());
        EXPECT_FALSE(fs::exists(o.path)) << "a later launch downloads it again";
        bool logged = false;
        // The error has to name the file and say that it is deleted, so both parts are looked for
        // in the same line.
        for (const auto& line : log.texts(LogLevel::Error))
            logged = logged || (line.find(o.path) != std::string::npos &&
                                line.find("it is deleted") != std::string::npos);
        EXPECT_TRUE(logged);
    }
}

// ---------------------------------------------------------------- the play scene's trigger

TEST(PromotionMainScene, TheFirstLaunchAsksForTheListWithItsSecondPlaySceneOnly) {
    StubServer server([](const Seen&, int) { return always(200, kListOk); });
    Promo p;
    p.pointAt(server.numeric(), server.named());
    engine::LogCapture log;
    // Counts what the client has sent and not what the server has seen, so a request shows up as
    // soon as it is made.
    auto lists = [&] { return static_cast<int>(p.sent().size()); };

    // Nothing is stored yet, so this counts as the first launch ever. The client is created, but
    // the request is left to the next play scene.
    app->enterMainScene();
    p.world.frames(1);
    // The default is true, so a false can only come from a stored value.
    EXPECT_FALSE(p.world.prefs->getBool("firstPush", true));
    // Still set, because no list has been asked for in this launch.
    EXPECT_TRUE(app->_first);
    ASSERT_TRUE(app->isObjectExists("http"));
    EXPECT_EQ(countLines(log, LogLevel::Info, "create http"), 1);
    p.settle(100);
    EXPECT_EQ(lists(), 0);
    // Kept to show at the end that the later scenes use this same client and do not make their
    // own.
    const auto client = app->getObject("http");

    app->enterMainScene();  // a replay
    // The request goes out while the scene is being entered, before any frame has run.
    EXPECT_EQ(lists(), 1);
    p.world.frames(1);
    ASSERT_TRUE(p.pumpUntil([&] { return server.count() == 1; }));
    EXPECT_FALSE(app->_first);

    app->enterMainScene();
    p.world.frames(1);
    p.settle(100);
    // The third scene adds no request: once the flag is cleared, the launch is done with asking.
    EXPECT_EQ(lists(), 1);
    EXPECT_EQ(server.count(), 1);
    EXPECT_EQ(server.seen()[0].params.at("reqestId"), "1001");
    EXPECT_EQ(app->getObject("http"), client);
    EXPECT_EQ(countLines(log, LogLevel::Info, "create http"), 1);
}

TEST(PromotionMainScene, ALaterLaunchAsksForTheListWithItsFirstPlayScene) {
    StubServer server([](const Seen&, int) { return always(200, kListOk); });
    Promo p;
    p.pointAt(server.numeric(), server.named());
    // Stored as an earlier launch would have left it, and set before the play scene is entered,
    // which is where it is read.
    p.world.prefs->setBool("firstPush", false);
    engine::LogCapture log;
    app->enterMainScene();
    EXPECT_EQ(p.sent().size(), 1u);
    EXPECT_EQ(countLines(log, LogLevel::Info, "create http"), 1);
    p.world.frames(1);
    auto* scene = dynamic_cast<MainScene*>(p.world.director.runningScene());
    ASSERT_TRUE(scene);
    // This is the scene with the title still over it, so a later launch does not wait for a replay
    // before it asks.
    EXPECT_TRUE(scene->titleLayer);
    ASSERT_TRUE(p.pumpUntil([&] { return server.count() == 1; }));
    EXPECT_FALSE(app->_first);
    EXPECT_FALSE(p.world.prefs->getBool("firstPush", true));
}
