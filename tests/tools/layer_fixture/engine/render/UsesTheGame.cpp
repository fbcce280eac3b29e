#include <SDL.h>
#include <fontconfig/fontconfig.h>

#include "app/MyApp.h"
#include "engine/base/Log.h"
