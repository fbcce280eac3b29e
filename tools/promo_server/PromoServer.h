#pragma once

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace promo {

struct PromoConfig {
    // 41 printable characters; every request's "sig" is md5(request id + salt).
    std::string salt;
    // The game's own package id: one list entry carries it, so the game's skip can be seen.
    std::string packageName = "com.isorun.game";
    std::string imagesDir = PROMO_IMAGES_DIR;
    // Answer 500 to this many requests first, to exercise the client's retries.
    int failFirst = 0;
    // One JSON line per request when not empty.
    std::string logPath;
};

struct PromoOptions {
    int port = 8087;
    PromoConfig config;
};

// Reads the salt and the package id from the game's settings file into config.
[[nodiscard]] bool loadSettings(const std::string& path, PromoConfig& config, std::string* error);

// Parses the command line (without the program name). Gives nothing on a bad option, with
// *error saying what to do.
std::optional<PromoOptions> parseOptions(const std::vector<std::string>& args, std::string* error);

// Serves the promotion protocol on 127.0.0.1: the signed list request (and the click count) by
// form POST at /corvane/Network.php and /corvane/Network_android.php, the promotion images by
// GET under /corvane/promo/, and a placeholder store page under /store/.
class PromoServer {
  public:
    // The protocol's numbers (and, in the source, its paths and field names) are written out
    // here apart from the game's client on purpose: this is a second implementation to test the
    // client against, so the two share nothing.
    static constexpr int retOk = 0;
    static constexpr int retBadData = 10002;
    static constexpr int retBadSignature = 10011;
    static constexpr int listRequest = 1001;
    static constexpr int downloadRequest = 1000;
    static constexpr int clickRequest = 1002;

    explicit PromoServer(PromoConfig config);
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    // Binds 127.0.0.1 only; port 0 takes a free one. Returns the port, or -1.
    int bind(int port);
    int port() const { return port_; }
    // Serves until stop(); false when it could not serve.
    bool run();
    // run() on a thread of its own, returning once requests are being served.
    bool start();
    void stop();

    // The list reply's "msg": every entry's links point at this server's port.
    nlohmann::json appList() const;
    // Every request so far, as the log writes them.
    std::vector<nlohmann::json> requests() const;
    int clicks() const { return clicks_; }

    static std::string signature(int requestId, const std::string& salt);

  private:
    void handleNetwork(const httplib::Request& req, httplib::Response& res);
    void handleImage(const httplib::Request& req, httplib::Response& res);
    void logRequest(const httplib::Request& req, const httplib::Response& res);
    bool signedAs(const httplib::Request& req, int requestId) const;

    PromoConfig config_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<int> seen_{0};
    std::atomic<int> clicks_{0};
    mutable std::mutex logMutex_;
    std::vector<nlohmann::json> requests_;
    std::ofstream logFile_;
};

}  // namespace promo
