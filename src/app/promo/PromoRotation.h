#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Which entry of the app list comes next: a counter in the preferences ("curImgId") moves one
// entry on for each fetch, passes over this app's own entry, and starts from the list's front
// again on each new day of the year ("curDate").
class PromoRotation {
  public:
    // Resets the counter when the stored day is not today's.
    PromoRotation();

    // Moves on to the next entry, past own if it comes up, and logs the pick. The list must not
    // be empty.
    const nlohmann::json& next(const std::optional<std::string>& own);
    // Takes the last move back, so that the next fetch comes to the same entry again.
    void stepBack();
    // The entry picked last, or nothing when the id is not one of the list's.
    const nlohmann::json* current() const;

    std::vector<nlohmann::json>& list() { return list_; }
    // The picked entry's place in the list, from 1.
    int& id() { return id_; }

    // A string field of an entry, empty when there is none.
    static std::string field(const nlohmann::json& entry, const char* key);

  private:
    std::vector<nlohmann::json> list_;
    int id_ = 0;
    int counter_ = 0;  // the stored counter after the last move
};
