/*
 * Keeps a running counter in the preferences and maps it onto the list by remainder, so the
 * rotation carries on across restarts within a day. The constructor settles the day first; next()
 * then stores the advanced counter and remembers the pick in id_ and counter_, which current() and
 * stepBack() rely on.
 */
#include "app/promo/PromoRotation.h"

#include "app/MyApp.h"
#include "app/promo/ServerText.h"
#include "engine/base/Clock.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/platform/Preferences.h"

using nlohmann::json;

PromoRotation::PromoRotation() {
    engine::Preferences& prefs = app->context().prefs;
    const engine::LocalDate today = app->context().clock.localDate();
    // Unreadable text becomes a JSON null, which fails the object test below and so counts as a
    // new day.
    const json stored = engine::parseJson(prefs.getString("curDate", "{}")).value_or(nullptr);
    const bool sameDay = stored.is_object() && stored.contains("yday") &&
                         stored["yday"].is_number_integer() &&
                         stored["yday"].get<int>() == today.yearDay;
    if (sameDay) return;
    // One before the start: next() adds 1 before picking, so the first pick is counter 0, entry 1.
    prefs.setInteger("curImgId", -1);
    prefs.setString("curDate", json{{"year", today.year},
                                    {"month", today.month},
                                    {"day", today.day},
                                    {"hour", today.hour},
                                    {"min", today.minute},
                                    {"sec", today.second},
                                    {"wday", today.weekDay},
                                    {"yday", today.yearDay},
                                    {"isdst", false}}
                                   .dump());
}

std::string PromoRotation::field(const json& entry, const char* key) {
    // On a value that is not an object, find() gives end(), so such an entry reads as an empty
    // string.
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json& PromoRotation::next(const std::optional<std::string>& own) {
    engine::Preferences& prefs = app->context().prefs;
    const int n = static_cast<int>(list_.size());
    // Wraps any counter into 1..n, negative ones too: with n = 3, 0 gives 1, 3 gives 1 again and
    // -1 gives 3. An empty list would divide by zero.
    auto pick = [n](int c) { return ((c % n) + n) % n + 1; };
    auto at = [this](int id) -> const json& { return list_[static_cast<std::size_t>(id - 1)]; };
    int c = prefs.getInteger("curImgId", -1) + 1;
    prefs.setInteger("curImgId", c);
    id_ = pick(c);
    const std::string ownName = own.value_or("");
    auto isOwn = [&](int id) {
        const json& entry = at(id);
        return own && entry.is_object() && entry.contains("appName") &&
               entry["appName"].is_string() && entry["appName"] == *own;
    };
    // Passes over one entry at most, so a list holding only this app's entry still returns it.
    if (isOwn(id_)) {
        ++c;
        prefs.setInteger("curImgId", c);
        id_ = pick(c);
        engine::Log::plain(ServerText::forLog(field(at(id_), "appName") + "\t" + ownName));
    }
    engine::Log::plain(ServerText::forLog(field(at(id_), "appName") + "\t" + ownName));
    counter_ = c;
    return at(id_);
}

void PromoRotation::stepBack() {
    // Counts from counter_, not from the stored value, so a second call changes nothing. If 5 was
    // this app's entry and 6 was picked, 5 is stored and next() arrives at 6 again.
    app->context().prefs.setInteger("curImgId", counter_ - 1);
}

const json* PromoRotation::current() const {
    if (id_ < 1 || id_ > static_cast<int>(list_.size())) return nullptr;
    return &list_[static_cast<std::size_t>(id_ - 1)];
}
