#pragma once

#include <string>
#include <string_view>

namespace engine {

// MD5 digests, for request signatures (not for anything that needs to resist an attacker).
class Md5 {
  public:
    // The digest of text as 32 lower-case hexadecimal digits.
    static std::string hex(std::string_view text);
};

}  // namespace engine
