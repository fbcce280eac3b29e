/*
 * Checks each native call, then logs it and records it with the current frame number. Both entry
 * points test the platform first, and a call for another platform returns without a log line or a
 * record. The arguments come next: a mismatch is logged as an error and not recorded.
 */
#include "engine/platform/NativeHost.h"

#include "engine/base/Log.h"

namespace engine {

using nlohmann::json;

namespace {

std::string intSignature(std::size_t count) {
    // Built by appending: GCC 12 warns falsely on "(" + std::string(...).
    std::string signature(1, '(');
    signature.append(count, 'I');
    signature += ")V";
    return signature;
}

}  // namespace

bool NativeHost::callStaticMethod(const std::string& className, const std::string& method,
                                  const std::vector<int>& args, const std::string& signature) {
    if (platform_ != Platform::Android) return false;

    std::string argText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) argText += ", ";
        argText += std::to_string(args[i]);
    }
    // Built before the signature check so that the error and the info line show the same call
    // text.
    const std::string call = className + "." + method + "(" + argText + ") " + signature;
    if (signature != intSignature(args.size())) {
        Log::error("native host: " + call + ": the signature does not match " +
                   std::to_string(args.size()) + " int argument(s); use " +
                   intSignature(args.size()));
        return false;
    }
    Log::info("native host: " + call);
    recorder_.record(json{{"frame", frame()},
                          {"class", className},
                          {"method", method},
                          {"args", args},
                          {"signature", signature}});
    return true;
}

std::pair<bool, json> NativeHost::callClassMethod(const std::string& className,
                                                  const std::string& method, const json& args) {
    if (platform_ != Platform::IPhone && platform_ != Platform::IPad) return {false, nullptr};

    if (!args.is_object() && !args.is_null()) {
        Log::error("native host: " + className + "." + method +
                   ": arguments must be a key-value table or nothing, not " + args.type_name());
        return {false, nullptr};
    }
    // Null becomes an empty object, so args in the record is an object in either case.
    const json table = args.is_null() ? json::object() : args;
    Log::info("native host: " + className + "." + method + " " +
              table.dump(-1, ' ', false, json::error_handler_t::replace));
    recorder_.record(
        json{{"frame", frame()}, {"class", className}, {"method", method}, {"args", table}});
    // Answered after recording, so this query leaves a record like other methods.
    if (method == "getPackageName") return {true, packageName_};
    return {true, nullptr};
}

}  // namespace engine
