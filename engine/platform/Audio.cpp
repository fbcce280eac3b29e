#include "engine/platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace engine {

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints lines of its own on stderr for each device it cannot find: on a machine without
// a sound card, a screenful for the one fact that the warning below says. The library is the
// one SDL loads by itself, so it is reached the same way, and only where it is installed.
void quietAlsa() {
    static void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaError);
}

}  // namespace

Audio::Audio(Files& files, bool useDevice) : files_(files) {
    if (!useDevice) return;
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("audio: no sound device (") + SDL_GetError() +
                     "); sound effects are only recorded");
        return;
    }
    subsystem_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::warning(std::string("audio: no sound device (") + Mix_GetError() +
                     "); sound effects are only recorded");
        return;
    }
    device_ = true;
    // Wav needs no decoder; mp3 does, and without it mp3 effects fail to load one by one.
    decoders_ = (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) != 0;
    if (!decoders_) {
        Log::warning(std::string("audio: no mp3 decoder (") + Mix_GetError() +
                     "); mp3 effects will not play");
    }
}

Audio::~Audio() {
    if (device_) Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    chunks_.clear();
    if (device_) Mix_CloseAudio();
    if (decoders_) Mix_Quit();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int Audio::playEffect(const std::string& file) {
    const std::string path = files_.fullPathForFilename(file);
    if (path.empty()) {
        Log::error("audio: sound effect " + file +
                   " not found; check the file name and the resource search paths");
        return -1;
    }
    recorder_.record({{"frame", frameSource_ ? frameSource_() : 0}, {"file", file}});
    if (!device_) return 0;
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return -1;
    // Every channel busy is not an error worth a line per effect.
    return Mix_PlayChannel(-1, chunk, 0);
}

Mix_Chunk* Audio::chunkFor(const std::string& fullPath) {
    if (auto it = chunks_.find(fullPath); it != chunks_.end()) return it->second;
    SDL_RWops* source = SDL_RWFromFile(fullPath.c_str(), "rb");
    // The mixer leaks a source it was told to close when the file is too short, so it is
    // closed here instead.
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 0) : nullptr;
    if (source) SDL_RWclose(source);
    if (!chunk) {
        Log::error("audio: cannot decode " + fullPath + " (" + Mix_GetError() +
                   "); use a wav or mp3 file");
        return nullptr;
    }
    chunks_.emplace(fullPath, chunk);
    return chunk;
}

void Audio::pauseMusic() {
    if (device_) Mix_PauseMusic();
}

}  // namespace engine
