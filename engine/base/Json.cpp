#include "engine/base/Json.h"

namespace engine {

using nlohmann::json;

std::optional<json> parseJson(std::string_view text, int maxDepth) {
    bool tooDeep = false;
    // The parser itself walks the text without recursion; discarding every container past the
    // limit keeps the document it builds shallow, so nothing later recurses deeply either.
    json::parser_callback_t limit = [&](int depth, json::parse_event_t event, json&) {
        if (event != json::parse_event_t::object_start && event != json::parse_event_t::array_start)
            return !tooDeep;
        if (depth >= maxDepth) tooDeep = true;
        return !tooDeep;
    };
    json parsed = json::parse(text.begin(), text.end(), limit, false);
    if (tooDeep || parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace engine
