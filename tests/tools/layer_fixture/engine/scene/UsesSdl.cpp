#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
