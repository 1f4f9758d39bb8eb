/*
 * Pairs each SDL object with the call that frees it, so a unique_ptr going out of scope releases
 * it, and does the same for a subsystem's init and quit.
 */
#pragma once

#include <SDL.h>

#include <memory>

namespace engine {

// Owning handles for SDL objects.
struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;

// Holds an initialised SDL subsystem (SDL counts them) for the owner's lifetime.
class SdlSubsystem {
  public:
    // A failed init stores 0, so Ok is false and the destructor does not quit what was never
    // started.
    explicit SdlSubsystem(Uint32 flags) : flags_(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
    ~SdlSubsystem() {
        if (flags_) {
            SDL_QuitSubSystem(flags_);
        }
    }
    // A copy would quit twice for one init.
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;
    bool Ok() const { return flags_ != 0; }

  private:
    Uint32 flags_;
};

}  // namespace engine
