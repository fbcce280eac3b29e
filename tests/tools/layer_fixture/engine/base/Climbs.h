#pragma once

#include <vector>

#include "engine/base/Vec2.h"
#include "engine/render/Renderer.h"
