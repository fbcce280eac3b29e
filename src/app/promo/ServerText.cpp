#include "app/promo/ServerText.h"

#include <algorithm>

using nlohmann::json;

namespace {

// The length of a cut that ends on a whole UTF-8 character.
std::size_t characterCut(std::string_view text, std::size_t limit) {
    std::size_t cut = std::min(limit, text.size());
    // Back off continuation bytes (10xxxxxx) so that no character is split.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// text holds the first bytes of something `total` bytes long.
std::string cutForLog(std::string_view text, std::size_t total) {
    if (total <= ServerText::kLogLimit) return std::string(text);
    const std::size_t cut = characterCut(text, ServerText::kLogLimit);
    return std::string(text.substr(0, cut)) + "... [" + std::to_string(total - cut) +
           " more bytes cut]";
}

// Appends at most `room` bytes of piece to out (plus a few, so that a cut may end on a
// character); returns piece's whole length.
std::size_t put(std::string& out, std::size_t room, std::string_view piece) {
    if (out.size() < room) out.append(piece.substr(0, room - out.size() + 4));
    return piece.size();
}

// Appends text as a JSON string, as put() does; once out is full, plain text is only counted.
std::size_t putQuoted(std::string& out, std::size_t room, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    if (out.size() >= room && plain) return text.size() + 2;
    return put(out, room, json(text).dump(-1, ' ', false, json::error_handler_t::replace));
}

// Writes value into out as value.dump(1, ' ', false, replace) would, but no further than room,
// and returns the length of the whole dump. The documents here are depth-limited, so the
// recursion is shallow; only the indent is counted without being written.
std::size_t dumpInto(std::string& out, std::size_t room, const json& value, std::size_t depth) {
    const bool object = value.is_object();
    if (value.is_string()) return putQuoted(out, room, value.get_ref<const std::string&>());
    if (!(object || value.is_array())) return put(out, room, value.dump());
    if (value.empty()) return put(out, room, object ? "{}" : "[]");
    std::size_t total = put(out, room, object ? "{\n" : "[\n");
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) total += put(out, room, ",\n");
        first = false;
        total += depth + 1;
        if (out.size() < room) out.append(std::min(depth + 1, room - out.size()), ' ');
        if (object) total += putQuoted(out, room, it.key()) + put(out, room, ": ");
        total += dumpInto(out, room, *it, depth + 1);
    }
    total += 1 + depth + 1;
    if (out.size() < room) out += '\n' + std::string(depth, ' ') + (object ? '}' : ']');
    return total;
}

}  // namespace

std::string ServerText::forLog(std::string_view text) {
    return cutForLog(text, text.size());
}

std::string ServerText::dumpValue(const json& value) {
    std::string out;
    const std::size_t total = dumpInto(out, kLogLimit, value, 0);
    return cutForLog(out, total);
}
