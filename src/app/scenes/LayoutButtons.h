#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

// The buttons of a loaded layout, found by name, tagged and handed to their screen's handler.
class LayoutButtons {
  public:
    struct Entry {
        const char* name;
        int tag;
    };

    // Finds each entry's button in `layout`, gives it the entry's tag and `onTouch` as its touch
    // listener. A missing one is logged as "<owner>: <file> has no widget <name>". Returns the
    // buttons found, in the entries' order.
    static std::vector<engine::ui::Widget*> wire(engine::Node& layout,
                                                 std::initializer_list<Entry> entries,
                                                 const engine::ui::Widget::TouchCallback& onTouch,
                                                 const std::string& owner, const std::string& file);
};
