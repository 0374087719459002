/*
 * Plays sound files through one mixer shared by the whole process. play() opens the audio device
 * when first needed and adds the loaded chunk to playing_, which owns it until prune() finds its
 * channel stopped. mutex_ guards all of this state, and waiting covers every sound still playing,
 * whoever started it.
 */
#include "script/components/modSound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace cronsage {

namespace {

class Mixer {
public:
    ~Mixer() {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        // Channels stop before their chunks are freed, and the device closes last.
        Mix_HaltChannel(-1);
        for (auto& p : playing_)
            Mix_FreeChunk(p.chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool play(const std::string& path, int plays, std::string& error) {
        std::lock_guard lock(mutex_);
        if (!ensureOpen(error)) return false;
        prune();
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            error = Mix_GetError();
            return false;
        }
        // Passing -1 only asks for the number of channels. With 8 channels and 8 sounds playing,
        // the count grows to 16.
        if (Mix_AllocateChannels(-1) <= static_cast<int>(playing_.size()))
            Mix_AllocateChannels(static_cast<int>(playing_.size()) + 8);
        // The last argument counts repeats: 3 plays give 2, and 1 or less gives 0. Without the
        // test, 0 plays would pass -1, which loops forever.
        int channel = Mix_PlayChannel(-1, chunk, plays > 1 ? plays - 1 : 0);
        if (channel < 0) {
            error = Mix_GetError();
            Mix_FreeChunk(chunk);
            return false;
        }
        playing_.push_back({channel, chunk});
        return true;
    }

    ScriptError wait(RunAbort& abort) {
        ScriptError e = abort.wait([&](std::chrono::milliseconds timeout) {
            {
                // The lock ends with this block, so other threads can start sounds during the
                // sleep.
                std::lock_guard lock(mutex_);
                prune();
                if (playing_.empty()) return true;
            }
            constexpr std::chrono::milliseconds kLook{20};
            std::this_thread::sleep_for(timeout.count() < 0 ? kLook : std::min(timeout, kLook));
            return false;
        });
        if (e) {
            // Nobody waits for them any more: they end with the run.
            std::lock_guard lock(mutex_);
            if (open_) Mix_HaltChannel(-1);
            prune();
        }
        return e;
    }

private:
    struct Playing {
        int channel;
        Mix_Chunk* chunk;
    };

    // The caller holds mutex_. A failed step undoes the earlier ones and leaves open_ false, so
    // the next play tries again.
    bool ensureOpen(std::string& error) {
        if (open_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            error = Mix_GetError();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        open_ = true;
        return true;
    }

    // Frees the chunks whose channel has stopped. Never from the mixer's
    // callback, where freeing would deadlock on the audio lock.
    void prune() {
        std::erase_if(playing_, [](const Playing& p) {
            // A stopped channel may already carry a newer sound, so its chunk is compared too;
            // otherwise the old entry would stay until that one ends.
            if (Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk) return false;
            Mix_FreeChunk(p.chunk);
            return true;
        });
    }

    std::mutex mutex_;
    bool open_ = false;
    std::vector<Playing> playing_;
};

Mixer& mixer() {
    static Mixer m;
    return m;
}

} // namespace

bool playSoundFile(const std::string& path, int plays, std::string& error) {
    return mixer().play(path, plays, error);
}

void waitForSounds() {
    // Nothing stops this abort object, so the wait lasts until the sounds end.
    RunAbort never;
    mixer().wait(never);
}

ScriptError waitForSounds(RunAbort& abort) {
    return mixer().wait(abort);
}

} // namespace cronsage
