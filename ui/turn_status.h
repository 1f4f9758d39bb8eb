#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class Label;
}  // namespace engine
class GameManager;

// The game screen's lasting line on whose turn it is and which side the player has; the turn
// banner only flashes. Its badge is hidden while the line is empty. Late in the frame, so a turn
// that a routine ended this frame is already shown.
class TurnStatus : public engine::Component {
  public:
    engine::Ref<engine::Label> text;
    engine::Ref<engine::Image> badge;

  protected:
    void LateUpdate() override;
};

// "Your turn - Attacker", "Computer's turn - you are Defender" ("Computer is thinking... - you
// are Defender" while the strong engine searches), "Opponent's turn - ...",
// "Attacker to move" with two players on one device, "Thinking of a hint..." while the Hint
// button's search runs, "Defender won" once decided, and nothing
// before the first turn (the dice may still be rolling).
std::string TurnStatusText(const GameManager& gm);
