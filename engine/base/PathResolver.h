#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Maps a resource name to its full path; "" when it is not found.
using PathResolver = std::function<std::string(std::string_view)>;

}  // namespace engine
