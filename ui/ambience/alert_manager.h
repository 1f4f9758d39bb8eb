#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class VisualsManager;

// Relays the animation events named "Alerts" of its object to the board visuals as
// `item` + "_" + message (the dice's "finished" arrives as "dice_finished").
//
// A scene with no board visuals (the screens alone) hands the joined text to `fallback`
// instead, when one is set; otherwise the alert is logged and dropped.
class AlertManager : public engine::Component {
  public:
    std::string item;
    std::function<void(const std::string&)> fallback;

    void Alerts(const std::string& message);

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Ref<VisualsManager> vis;
};
