#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/sdl/sdl_handles.h"

namespace engine {

// An SDL audio device whose callback (on SDL's audio thread) pulls stereo float from a mixer.
// The mixer must outlive this object; the device is closed before the destructor returns.
class SdlAudioOutput {
  public:
    static std::unique_ptr<SdlAudioOutput> Open(AudioMixer& mixer, std::string* error);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  private:
    SdlAudioOutput(std::unique_ptr<SdlSubsystem> subsystem, SDL_AudioDeviceID device)
        : subsystem_(std::move(subsystem)), device_(device) {}
    static void Callback(void* mixer, Uint8* stream, int length);

    std::unique_ptr<SdlSubsystem> subsystem_;
    SDL_AudioDeviceID device_;
};

}  // namespace engine
