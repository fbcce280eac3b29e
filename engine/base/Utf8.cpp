/*
 * Decodes UTF-8 one code point at a time, taking the sequence length from the lead byte's high
 * bits.
 */
#include "engine/base/Utf8.h"

namespace engine {

std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // For C3 A9, len is 2, the mask 0x1F leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    std::uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

}  // namespace engine
