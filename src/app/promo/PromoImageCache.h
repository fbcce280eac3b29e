#pragma once

#include <optional>
#include <string>

// The promotion images kept in the writable directory, one file per entry and language: their
// local names, their files, and whether a file there can be shown at all.
class PromoImageCache {
  public:
    // The local file name for an "imgName", or nothing (see the rules in the source).
    static std::optional<std::string> localName(const std::string& imgName);
    static std::string pathOf(const std::string& name);
    static bool has(const std::string& path);
    static void store(const std::string& name, const std::string& bytes);

    // Why the file at path cannot be shown as a promotion image, judged by its first bytes (the
    // PNG signature and the header's size); empty when it may be one.
    static std::string problemWith(const std::string& path);
    // Deletes a cached image that cannot be shown, and logs why.
    static void drop(const std::string& path, const std::string& problem);
};
