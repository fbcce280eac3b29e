/*
 * Looks up a layout's buttons by name and connects each one found to a single shared touch
 * handler, told apart by tag.
 */
#include "app/scenes/LayoutButtons.h"

#include "engine/base/Log.h"

std::vector<engine::ui::Widget*> LayoutButtons::wire(
    engine::Node& layout, std::initializer_list<Entry> entries,
    const engine::ui::Widget::TouchCallback& onTouch, const std::string& owner,
    const std::string& file) {
    std::vector<engine::ui::Widget*> found;
    for (const Entry& entry : entries) {
        engine::ui::Widget* button = engine::ui::seekByName(layout, entry.name);
        if (!button) {
            engine::Log::error(owner + ": " + file + " has no widget " + entry.name);
            // Skipping a missing widget can leave the result shorter than entries, so positions
            // need not match.
            continue;
        }
        button->setTag(entry.tag);
        button->addTouchEventListener(onTouch);
        found.push_back(button);
    }
    return found;
}
