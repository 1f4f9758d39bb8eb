#pragma once

#include <memory>
#include <vector>

namespace engine {
class AudioClip;
}
class SoundManager;

// Every sound of the game, made in code (no recordings), once per process. GetGameSounds()
// waits until all are made.
struct GameSounds {
    // A wooden piece set down on the board: short knocks, one per variant.
    std::vector<std::shared_ptr<engine::AudioClip>> steps;
    // A bass drum struck once, for a capture.
    std::shared_ptr<engine::AudioClip> drum;
    // The crowd's reaction to a capture: low "ohh", "aww" and "hmm" murmurs.
    std::vector<std::shared_ptr<engine::AudioClip>> grumble;
    // A horn call at the start of a match.
    std::shared_ptr<engine::AudioClip> start;
    // The hall's murmur behind the menu, seamless when looped (stereo).
    std::shared_ptr<engine::AudioClip> crowd;
    // Music-box tunes for the menu.
    std::vector<std::shared_ptr<engine::AudioClip>> music_box;
};

const GameSounds& GetGameSounds();

// Hands the game's clips to the sound manager (its sources and mixer are set elsewhere): the
// effects of a match at once; the voices and the tunes, which are made on a thread of their own,
// in the first frame after they are ready, starting the crowd if the menu music has begun.
void GiveSounds(SoundManager& sound);

// The makers, one sound each; `variant` picks among the versions of a kind.
namespace sounds {
constexpr int kStepVariants = 4;
constexpr int kGrumbleVariants = 3;
constexpr int kTunes = 3;

std::shared_ptr<engine::AudioClip> WoodKnock(int variant);
std::shared_ptr<engine::AudioClip> Drum();
std::shared_ptr<engine::AudioClip> HornCall();
std::shared_ptr<engine::AudioClip> Grumble(int variant);
std::shared_ptr<engine::AudioClip> CrowdLoop();
std::shared_ptr<engine::AudioClip> MusicBoxTune(int tune);
}  // namespace sounds
