/*
 * Prefixes each "Alerts" message with the item name and gives it to the first receiver present:
 * board visuals, fallback, then log. The visuals are looked up in Start, and again on an alert
 * while still unset.
 */
#include "ui/ambience/alert_manager.h"

#include "engine/core/log.h"
#include "presentation/visuals_manager.h"

void AlertManager::Awake() {
    AddMessageHandler("Alerts", [this](const std::string& message) { Alerts(message); });
}

void AlertManager::Start() {
    vis = VisualsManager::instance;
}

void AlertManager::Alerts(const std::string& message) {
    const std::string alert = item + "_" + message;
    // An object that was never active has not started yet.
    if (!vis) {
        vis = VisualsManager::instance;
    }
    if (VisualsManager* visuals = vis.Get()) {
        visuals->AnimationAlert(alert);
    } else if (fallback) {
        fallback(alert);
    } else {
        engine::Log::Write(alert + " has no board visuals to go to");
    }
}
