#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/HttpClient.h"

// One request of the promotion protocol on the wire: its fields go as a form (POST) or as the
// address's query (GET), and a POST's reply is read into the JSON it carries or a failure record.
class PromoRequests {
  public:
    // The statusCode of a failure record.
    static constexpr int kFailedToComplete = 10000;
    static constexpr int kNot200 = 10001;
    static constexpr int kNotJson = 10002;

    // What a request's callback receives: for a POST the server reply or a failure record
    // ({"status": false, "statusCode": 10000 | 10001 | 10002}); for a GET the client's event.
    struct Outcome {
        nlohmann::json reply;
        const engine::HttpClient::Event* event = nullptr;
    };
    using Callback = std::function<void(const Outcome&)>;

    // mode is "POST" or anything else for a GET; fields must be a JSON object.
    static void send(const std::string& mode, const std::string& url, const nlohmann::json& fields,
                     Callback callback);
    static void resolve(const std::string& mode, const engine::HttpClient::Event& event,
                        const Callback& callback);
    // The signature of a request id: MD5 of the id's digits followed by the salt.
    static std::string signature(int requestId, const std::string& salt);
};
