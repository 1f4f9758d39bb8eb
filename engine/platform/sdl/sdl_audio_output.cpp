/*
 * Plays a mixer's sound through SDL: Open starts the audio subsystem and a device, and SDL then
 * has Callback fill each buffer until the destructor closes the device.
 */
#include "engine/platform/sdl/sdl_audio_output.h"

namespace engine {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(AudioMixer& mixer, std::string* error) {
    auto subsystem = std::make_unique<SdlSubsystem>(SDL_INIT_AUDIO);
    if (!subsystem->Ok()) {
        *error = std::string("no audio driver: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // ~21 ms at 48 kHz: low enough latency for clicks and steps
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to the device's format behind the callback.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        *error = std::string("no audio device: ") + SDL_GetError();
        return nullptr;
    }
    // SDL opens a device paused; the callback starts pulling from the mixer only after this.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(std::move(subsystem), device));
}

SdlAudioOutput::~SdlAudioOutput() {
    // Runs before subsystem_ is destroyed, as members go after the destructor's body.
    SDL_CloseAudioDevice(device_);
}

void SdlAudioOutput::Callback(void* mixer, Uint8* stream, int length) {
    // SDL gives the length in bytes: 1024 stereo frames come as 8192, and 8192 / (2 * 4) is 1024.
    const size_t frames = static_cast<size_t>(length) / (2 * sizeof(float));
    static_cast<AudioMixer*>(mixer)->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
