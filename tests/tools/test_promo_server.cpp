/*
 * Checks the promotion server by sending it real HTTP requests over the loopback address. Each
 * fixture test calls startServer first, because url() needs the bound port, then sends its
 * requests through fetch, which turns the client's callbacks into one awaited result. Requests are
 * signed with the MD5 hex digest of the request id followed by the salt; the tests use id 1001 for
 * the app list and 1000 for images. A last test covers the command-line options and needs no
 * running server.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Md5.h"
#include "tools/promo_server/PromoServer.h"

using engine::HttpClient;
using promo::PromoServer;

namespace {

const std::string salt = "Tq4!mZ8#kL2$wP6%rX9&bN3*hV7(cJ5)dF1+gS0-e";

// The promotion server on a free port of 127.0.0.1, driven by the engine's own client, so both
// sides of the protocol meet as in the game.
class NetPromoServer : public ::testing::Test {
  protected:
    void startServer(promo::PromoConfig config = {}) {
        // Salt and package name replace whatever the caller put into the config, so the server
        // checks signatures with the same salt the tests sign with. Other settings, such as
        // failFirst, pass through.
        config.salt = salt;
        config.packageName = "com.isorun.game";
        server = std::make_unique<PromoServer>(config);
        // Port 0 lets the system pick a free port, so tests running at the same time do not
        // collide; url() then asks the server which one it got.
        ASSERT_GT(server->bind(0), 0);
        ASSERT_TRUE(server->start());
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server->port()) + path;
    }
    HttpClient::Event fetch(HttpClient::Method method, const std::string& address,
                            const HttpClient::Fields& fields) {
        HttpClient::Event last;
        bool ended = false;
        client.send({method, address, fields, [&](const HttpClient::Event& e) {
                         // Progress events do not end the wait; an event of another kind is kept
                         // as the result.
                         if (e.kind == HttpClient::EventKind::Progress) return;
                         last = e;
                         ended = true;
                     }});
        // The deadline keeps an unanswered request from hanging the test. A steady clock is used
        // because it does not jump when the system time is changed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ended && std::chrono::steady_clock::now() < until) {
            client.wait(5);
            client.poll();
        }
        EXPECT_TRUE(ended) << address;
        return last;
    }
    nlohmann::json postJson(const std::string& path, const HttpClient::Fields& fields) {
        const auto e = fetch(HttpClient::Method::Post, url(path), fields);
        EXPECT_EQ(e.statusCode, 200);
        // With exceptions turned off, a malformed body gives a discarded value, which then fails a
        // check such as is_object() instead of throwing out of the test.
        return nlohmann::json::parse(e.text, nullptr, false);
    }
    static HttpClient::Fields listFields(const std::string& sig) {
        // Keep the spelling "reqestId": it is the key the server reads, and a request without it
        // is answered with 10002.
        return {{"reqestId", "1001"}, {"phonemodel", "1234567890"}, {"sig", sig}};
    }

    // The client goes first, closing its kept-alive connections, so the server stops at once.
    std::unique_ptr<PromoServer> server;
    HttpClient client;
};

}  // namespace

TEST_F(NetPromoServer, SignedListRequestAnswersTheAppsAtBothPaths) {
    startServer();
    const std::string sig = engine::Md5::hex("1001" + salt);
    // The digest is worked out by hand and by the server's own function, so a change in how the id
    // and the salt are joined shows here before a request is sent.
    EXPECT_EQ(sig, PromoServer::signature(1001, salt));

    for (const char* path : {"/corvane/Network.php", "/corvane/Network_android.php"}) {
        const auto reply = postJson(path, listFields(sig));
        ASSERT_TRUE(reply.is_object()) << path;
        EXPECT_EQ(reply["ret"], 0);
        ASSERT_TRUE(reply["msg"].is_array());
        ASSERT_GE(reply["msg"].size(), 3u);
        int own = 0;
        for (const auto& entry : reply["msg"]) {
            for (const char* key :
                 {"appName", "imgName", "downFileLink", "link_android", "link_ios"}) {
                EXPECT_TRUE(entry[key].is_string()) << key;
            }
            // The link must begin with this server's own address, including the port picked at
            // start, so downloads come back to the same server.
            EXPECT_EQ(entry["downFileLink"].get<std::string>().rfind(url("/"), 0), 0u);
            EXPECT_TRUE(HttpClient::isLocalUrl(entry["link_ios"]));
            if (entry["appName"] == "com.isorun.game") ++own;
        }
        // The game's own package is in the list exactly once, and the next check keeps it out of
        // first place.
        EXPECT_EQ(own, 1);
        EXPECT_NE(reply["msg"][0]["appName"], "com.isorun.game");
    }
}

TEST_F(NetPromoServer, BadRequestsAreAnsweredWithTheirResultCodes) {
    startServer();
    struct Case {
        const char* what;
        HttpClient::Fields fields;
        int ret;
    };
    // Two result codes are told apart: 10011 when the signature does not fit the id, and 10002
    // when the id is missing or unknown. The first row signs 1000 but sends 1001, so a signature
    // made for images does not open the list. The last row signs 1005 correctly, so there the id
    // alone is refused.
    const Case cases[] = {
        {"signature of another id", listFields(PromoServer::signature(1000, salt)), 10011},
        {"no signature", {{"reqestId", "1001"}, {"phonemodel", ""}}, 10011},
        {"upper-case digest", listFields([] {
             auto s = PromoServer::signature(1001, salt);
             // The digest keeps its value and changes only its letter case, so the row shows that
             // signatures are compared case by case. The cast to unsigned char is needed because
             // toupper is undefined for negative values.
             for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return s;
         }()),
         10011},
        {"no request id", {{"sig", PromoServer::signature(1001, salt)}}, 10002},
        {"unknown request id",
         {{"reqestId", "1005"}, {"sig", PromoServer::signature(1005, salt)}},
         10002},
    };
    for (const auto& c : cases) {
        const auto reply = postJson("/corvane/Network.php", c.fields);
        EXPECT_EQ(reply["ret"], c.ret) << c.what;
        EXPECT_TRUE(reply.contains("msg")) << c.what;
    }
}

TEST_F(NetPromoServer, ServesSignedImageDownloads) {
    startServer();
    // Taken straight from the server object, so this test does not depend on the list request
    // working.
    const auto list = server->appList();
    const std::string link = list[0]["downFileLink"];
    const std::string sig = engine::Md5::hex("1000" + salt);

    // The game builds this query itself: values unescaped, a trailing "&".
    const auto image = fetch(
        HttpClient::Method::Get,
        link + "?reqestId=1000&phonemodel=1234567890&filename=skyhop_en.png&sig=" + sig + "&", {});
    EXPECT_EQ(image.statusCode, 200);
    EXPECT_EQ(image.header("Content-Type"), "image/png");
    ASSERT_GT(image.bytes().size(), 1024u);  // the client keeps only bodies above 1 KiB
    // The body has to start with the eight bytes that open every PNG file, so the status and the
    // content type are not taken at their word.
    EXPECT_EQ(image.text.substr(0, 8), "\x89PNG\r\n\x1a\n");

    const HttpClient::Fields wrongSig = {{"reqestId", "1000"},
                                         {"sig", engine::Md5::hex("1001" + salt)}};
    EXPECT_EQ(fetch(HttpClient::Method::Get, link, wrongSig).statusCode, 403);
    // This signature is right for its id, so the 404 below comes from the missing image and not
    // from the 403 check above.
    const HttpClient::Fields signedFields = {{"reqestId", "1000"}, {"sig", sig}};
    EXPECT_EQ(
        fetch(HttpClient::Method::Get, url("/corvane/promo/none.png"), signedFields).statusCode,
        404);
}

TEST_F(NetPromoServer, FailsTheFirstRequestsOnRequestAndLogsEachOne) {
    const auto logPath = std::filesystem::temp_directory_path() /
                         ("promo_log_" + std::to_string(getpid()) + ".jsonl");
    promo::PromoConfig config;
    // The same valid request is sent three times: the first two are answered with 500, and the
    // third gets through with 200.
    config.failFirst = 2;
    config.logPath = logPath.string();
    startServer(config);

    const auto fields = listFields(PromoServer::signature(1001, salt));
    std::vector<long> statuses;
    for (int i = 0; i < 3; ++i) {
        statuses.push_back(
            fetch(HttpClient::Method::Post, url("/corvane/Network.php"), fields).statusCode);
    }
    EXPECT_EQ(statuses, (std::vector<long>{500, 500, 200}));
    // The server is stopped before its log is read, so no further lines are added during the
    // reading.
    server->stop();

    std::ifstream in(logPath);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    std::filesystem::remove(logPath);
    ASSERT_EQ(lines.size(), 3u);
    // A request that was made to fail is logged as well, with the fields it carried.
    EXPECT_EQ(lines[0]["status"], 500);
    EXPECT_EQ(lines[2]["status"], 200);
    EXPECT_EQ(lines[2]["ret"], 0);
    EXPECT_EQ(lines[2]["path"], "/corvane/Network.php");
    EXPECT_EQ(lines[0]["fields"]["reqestId"], "1001");
    EXPECT_EQ(lines[0]["fields"]["phonemodel"], "1234567890");
}

TEST(NetPromoServerOptions, ParsesOptionsAndRejectsBadOnes) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("promo_opts_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto good = (dir / "good.json").string();
    const auto badSalt = (dir / "bad.json").string();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before parseOptions opens it.
    std::ofstream(good)
        << nlohmann::json{{"signatureSalt", salt}, {"packageName", "com.x.y"}}.dump();
    // This is valid JSON, so the refusal must come from what the settings hold and not from their
    // syntax.
    std::ofstream(badSalt) << R"({"signatureSalt": "too short"})";

    std::string error;
    const auto options =
        promo::parseOptions({"--port", "9000", "--settings", good, "--fail-first", "3"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->port, 9000);
    EXPECT_EQ(options->config.failFirst, 3);
    EXPECT_EQ(options->config.salt, salt);
    EXPECT_EQ(options->config.packageName, "com.x.y");

    // A row with a bad option also names the good settings file, so the option alone can be the
    // reason for the refusal. The others have --settings without a value, with unacceptable
    // contents, or with a file that does not exist.
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "0", "--settings", good},
        {"--port", "http", "--settings", good},
        {"--fail-first", "-1", "--settings", good},
        {"--settings"},
        {"--verbose", "--settings", good},
        {"--settings", badSalt},
        {"--settings", (dir / "missing.json").string()},
    };
    for (const auto& args : bad) {
        // Cleared in each round, or the message of the row before would satisfy the check that a
        // refusal explains itself.
        error.clear();
        EXPECT_FALSE(promo::parseOptions(args, &error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
    std::filesystem::remove_all(dir);
}
