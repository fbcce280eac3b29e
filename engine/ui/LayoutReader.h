#pragma once

#include <memory>
#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

// Builds a widget tree from a JSON layout file:
//   {"version": 1, "designSize": [w, h], "root": WIDGET}
// WIDGET: {"type": "Panel" | "ImageView" | "Button" | "Text" | "TextBMFont" | "ListView",
//          "name", "tag", "pos", "anchor", "scale", "visible", "z", "opacity", "color",
//          "touchEnabled", "children": [WIDGET...], plus the keys of its type}.
// A fault (missing file, bad JSON or JSON nested more than 64 deep, unknown type, a value of the
// wrong type or range) logs one error naming the file (and the JSON path of a fault in a value)
// and gives nullptr. Missing images are
// logged by the widgets and do not fail the load. Keys the reader does not know are ignored.
class LayoutReader {
  public:
    // Found through the Director's resource search paths.
    static std::shared_ptr<Widget> load(const std::string& file);
    static std::shared_ptr<Widget> loadFromString(const std::string& text,
                                                  const std::string& nameForErrors);
};

}  // namespace engine::ui
