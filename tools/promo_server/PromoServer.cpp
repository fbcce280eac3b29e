/*
 * Answers the promotion protocol over HTTP on the loopback address and records its requests.
 * parseOptions ends by calling loadSettings for the salt, and the resulting config goes to a
 * PromoServer, whose constructor registers the routes; bind has to succeed before run or start can
 * serve. List, click and image requests pass a failure counter and then a signature check, while
 * store pages skip both. Handlers may run on several httplib threads at once, so the counters are
 * atomic and a mutex guards the log.
 */
#include "tools/promo_server/PromoServer.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <sstream>

namespace promo {

namespace {

struct App {
    const char* id;     // empty: the game's own package id
    const char* image;  // file under imagesDir
};

// Made-up apps of our own; the game's own entry comes last, so its skip shows on the third fetch.
const App apps[] = {
    {"com.isorun.skyhop", "skyhop.png"},
    {"com.isorun.tilestack", "tilestack.png"},
    {"", "isorun.png"},
};

bool validSalt(const std::string& salt) {
    if (salt.size() != 41) return false;
    for (unsigned char c : salt) {
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return true;
}

// Takes bare digits only, so an empty text, "-1" and "+5" give nothing. Nine digits keep the
// largest result at 999999999, which fits a 32-bit int. Leading zeros pass: "0080" gives 80.
std::optional<int> parseInt(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

void replyJson(httplib::Response& res, int ret, const nlohmann::json& msg) {
    res.set_content(nlohmann::json{{"ret", ret}, {"msg", msg}}.dump(), "application/json");
}

}  // namespace

bool loadSettings(const std::string& path, PromoConfig& config, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read settings " + path + "; name the game's settings.json");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, malformed text gives a discarded value, which is no object and
    // so ends in the same error as a JSON array.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) return fail("settings " + path + " is not a JSON object");
    const auto salt = json.find("signatureSalt");
    if (salt == json.end() || !salt->is_string() || !validSalt(salt->get<std::string>())) {
        return fail("settings " + path +
                    " needs \"signatureSalt\": 41 printable characters without blanks");
    }
    std::string packageName = config.packageName;
    if (const auto name = json.find("packageName"); name != json.end()) {
        if (!name->is_string()) return fail("\"packageName\" in " + path + " must be a text");
        packageName = name->get<std::string>();
    }
    // Both values are checked by now, so a failed load leaves config as it was.
    config.salt = salt->get<std::string>();
    config.packageName = packageName;
    return true;
}

std::optional<PromoOptions> parseOptions(const std::vector<std::string>& args, std::string* error) {
    PromoOptions options;
    std::string settings = PROMO_DEFAULT_SETTINGS;
    auto fail = [&](const std::string& why) -> std::optional<PromoOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--port" && arg != "--settings" && arg != "--fail-first" && arg != "--log" &&
            arg != "--images") {
            return fail("unknown option " + arg +
                        "; use --port N, --settings FILE, --fail-first N, --log FILE, "
                        "--images DIR");
        }
        if (i + 1 >= args.size()) return fail(arg + " needs a value");
        // The next argument is taken as the value whatever it looks like, so "--log --port" logs
        // to a file named "--port".
        const std::string& value = args[++i];
        if (arg == "--port") {
            const auto port = parseInt(value);
            if (!port || *port < 1 || *port > 65535) {
                return fail("--port needs a number from 1 to 65535, not " + value);
            }
            options.port = *port;
        } else if (arg == "--fail-first") {
            const auto count = parseInt(value);
            if (!count) return fail("--fail-first needs a count of 0 or more, not " + value);
            options.config.failFirst = *count;
        } else if (arg == "--settings") {
            settings = value;
        } else if (arg == "--log") {
            options.config.logPath = value;
        } else {
            options.config.imagesDir = value;
        }
    }
    std::string why;
    // Loaded after the loop, so only the last --settings file is read, and a valid salt is
    // required even when no option is given.
    if (!loadSettings(settings, options.config, &why)) return fail(why);
    return options;
}

// The id's decimal digits run straight into the salt, so request 1001 hashes "1001" followed by
// the 41 salt characters. MD5's 16 bytes come out as 32 lowercase hex digits.
std::string PromoServer::signature(int requestId, const std::string& salt) {
    const std::string text = std::to_string(requestId) + salt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

PromoServer::PromoServer(PromoConfig config)
    : config_(std::move(config)), server_(std::make_unique<httplib::Server>()) {
    if (!config_.logPath.empty()) {
        logFile_.open(config_.logPath, std::ios::trunc);
        if (!logFile_) {
            std::fprintf(stderr, "promo_server: cannot write the log %s; requests go unlogged\n",
                         config_.logPath.c_str());
        }
    }
    auto network = [this](const httplib::Request& req, httplib::Response& res) {
        handleNetwork(req, res);
    };
    server_->Post("/corvane/Network.php", network);
    server_->Post("/corvane/Network_android.php", network);
    // The captured name has no slash and its only dot is the one in ".png", so handleImage can
    // append it to imagesDir as a plain file name.
    server_->Get(
        R"(/corvane/promo/([A-Za-z0-9_-]+\.png))",
        [this](const httplib::Request& req, httplib::Response& res) { handleImage(req, res); });
    server_->Get(
        R"(/store/([A-Za-z0-9_.-]+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(
                "<html><body><h1>Store page of " + req.matches[1].str() + "</h1></body></html>",
                "text/html");
        });
    // Short, so that stopping does not wait long on a client that keeps its connection open.
    server_->set_keep_alive_timeout(1);
    server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        logRequest(req, res);
    });
}

// The thread has to be joined before the members go: its loop and the handlers use this object,
// and destroying a joinable std::thread ends the program.
PromoServer::~PromoServer() {
    stop();
}

int PromoServer::bind(int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    return port_;
}

bool PromoServer::run() {
    return port_ > 0 && server_->listen_after_bind();
}

// Needs a successful bind first, and refuses a second start until stop() has joined the earlier
// thread.
bool PromoServer::start() {
    if (port_ <= 0 || thread_.joinable()) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing before the accept loop runs, so wait for it.
    for (int i = 0; i < 1000 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return server_->is_running();
}

void PromoServer::stop() {
    server_->stop();
    // Joining comes after the server's stop, since the thread ends only when listen_after_bind
    // returns. The check lets stop() be called again, or after run(), which uses no thread.
    if (thread_.joinable()) thread_.join();
}

nlohmann::json PromoServer::appList() const {
    const std::string port = std::to_string(port_);
    nlohmann::json list = nlohmann::json::array();
    for (const App& app : apps) {
        const std::string id = *app.id ? app.id : config_.packageName;
        const std::string store = "http://localhost:" + port + "/store/" + id;
        // Five pairs that each begin with a string make nlohmann build an object, not an array.
        // The links carry the bound port, so a list made before bind would hold -1.
        list.push_back(
            {{"appName", id},
             {"imgName", std::string("promo/") + app.image},
             {"downFileLink", "http://127.0.0.1:" + port + "/corvane/promo/" + app.image},
             {"link_android", store + "?platform=android"},
             {"link_ios", store + "?platform=ios"}});
    }
    return list;
}

// A request without "sig" yields an empty string, which never equals the 32-digit hash. The
// comparison is exact, so uppercase hex fails too.
bool PromoServer::signedAs(const httplib::Request& req, int requestId) const {
    return req.get_param_value("sig") == signature(requestId, config_.salt);
}

void PromoServer::handleNetwork(const httplib::Request& req, httplib::Response& res) {
    // The count is shared with handleImage. With failFirst at 2, the requests that get 1 and 2
    // fail and the one that gets 3 goes on; the atomic increment gives each request its own
    // number.
    if (++seen_ <= config_.failFirst) {
        res.status = 500;
        res.set_content("failing on purpose (--fail-first)", "text/plain");
        return;
    }
    const auto id = parseInt(req.get_param_value("reqestId"));
    if (!id) return replyJson(res, retBadData, "reqestId missing or not a number");
    if (!signedAs(req, *id)) return replyJson(res, retBadSignature, "signature mismatch");
    switch (*id) {
        case listRequest: return replyJson(res, retOk, appList());
        case clickRequest: ++clicks_; return replyJson(res, retOk, "ok");
        default: return replyJson(res, retBadData, "unknown reqestId " + std::to_string(*id));
    }
}

void PromoServer::handleImage(const httplib::Request& req, httplib::Response& res) {
    if (++seen_ <= config_.failFirst) {
        res.status = 500;
        res.set_content("failing on purpose (--fail-first)", "text/plain");
        return;
    }
    // The id is compared as text here, so "01000" is refused, although handleNetwork would read
    // "01001" as 1001.
    if (req.get_param_value("reqestId") != std::to_string(downloadRequest) ||
        !signedAs(req, downloadRequest)) {
        res.status = 403;
        return replyJson(res, retBadSignature, "signature mismatch");
    }
    std::ifstream in(config_.imagesDir + "/" + req.matches[1].str(), std::ios::binary);
    if (!in) {
        res.status = 404;
        return replyJson(res, 10020, "no such image");
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    res.set_content(bytes.str(), "image/png");
}

void PromoServer::logRequest(const httplib::Request& req, const httplib::Response& res) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [name, value] : req.params) fields[name] = value;
    nlohmann::json line{{"method", req.method},
                        {"path", req.path},
                        {"fields", std::move(fields)},
                        {"status", res.status}};
    // Images, store pages and the deliberate failure text do not parse as a JSON object, so their
    // lines carry no "ret".
    const auto body = nlohmann::json::parse(res.body, nullptr, false);
    if (body.is_object() && body.contains("ret")) line["ret"] = body["ret"];
    // One lock spans numbering, writing and storing, so "n" runs from 1 in the same order in the
    // file and in requests_.
    std::lock_guard lock(logMutex_);
    line["n"] = requests_.size() + 1;
    if (logFile_) logFile_ << line.dump() << '\n' << std::flush;
    requests_.push_back(std::move(line));
}

std::vector<nlohmann::json> PromoServer::requests() const {
    std::lock_guard lock(logMutex_);
    return requests_;
}

}  // namespace promo
