#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// The code point of UTF-8 text at byte i, moving i past it. A malformed or cut-off sequence
// comes out as U+FFFD, one byte at a time. i must lie inside the text.
std::uint32_t nextCodePoint(std::string_view text, std::size_t& i);

}  // namespace engine
