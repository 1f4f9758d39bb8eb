/*
 * Forwards advert requests to a service and turns a finish, an error or a missing advert into the
 * same on_finished event. With no advert ready the event fires inside ShowAd, so callers must
 * subscribe before calling it.
 */
#include "ui/ad_manager.h"

#include "engine/core/engine.h"

void AdManager::Start() {
    if (instance.Get() != this) {
        return;
    }
    if (!service) {
        service = std::make_shared<NoAdvertising>();
    }
    if (engine::Engine::HasActive()) {
        if (const engine::Settings* store = engine::Engine::Active().GetSettings();
            store != nullptr && store->HasKey(kGameIdSetting)) {
            game_id = store->GetString(kGameIdSetting);
        }
    }
    service->SetListener(this);
    service->Initialize(game_id, true);
}

void AdManager::OnDestroy() {
    // Only the instance that registered in Start detaches itself; a duplicate being destroyed must
    // leave the active listener in place.
    if (service && instance.Get() == this) {
        service->SetListener(nullptr);
    }
}

void AdManager::ShowAd() {
    if (service && service->IsReady(kPlacement)) {
        service->Show(kPlacement);
    } else {
        on_finished.Invoke();
    }
}

void AdManager::OnAdReady(const std::string&) {}

void AdManager::OnAdStarted(const std::string&) {}

void AdManager::OnAdFinished(const std::string&, AdvertisingService::Result) {
    // Watched, skipped or broken off: the caller goes on either way.
    on_finished.Invoke();
}

void AdManager::OnAdError(const std::string&) {
    on_finished.Invoke();
}
