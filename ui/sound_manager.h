#pragma once

#include "engine/core/singleton.h"

// Volumes and the game's sounds: steps, captures, the match start, the menu music.
class SoundManager : public engine::Singleton<SoundManager> {
public:
    void PlayStep();
    void PlayCapture();
    void PlayStart();
    void PlayMenu();
    void StopMenu();
    void SetMusicVolume(float percent);
    void SetSFXVolume(float percent);

protected:
    void Awake() override { ClaimInstance(); }
};
