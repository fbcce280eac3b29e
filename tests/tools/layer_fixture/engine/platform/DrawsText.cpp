#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
