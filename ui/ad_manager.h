#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/singleton.h"

// What the game needs of an advertising service: it is initialised once with the game's
// identifier, says whether an advert of a placement is ready, shows one, and reports back to
// its listener.
class AdvertisingService {
  public:
    enum class Result { Completed, Skipped, Failed };

    class Listener {
      public:
        virtual ~Listener() = default;
        virtual void OnAdReady(const std::string& placement) = 0;
        virtual void OnAdStarted(const std::string& placement) = 0;
        virtual void OnAdFinished(const std::string& placement, Result result) = 0;
        virtual void OnAdError(const std::string& message) = 0;
    };

    virtual ~AdvertisingService() = default;
    virtual void SetListener(Listener* listener) = 0;
    virtual void Initialize(const std::string& game_id, bool test_mode) = 0;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement) = 0;
};

// The service this build ships with: there is no advertising network here, so no advert is
// ever ready.
class NoAdvertising : public AdvertisingService {
  public:
    void SetListener(Listener*) override {}
    void Initialize(const std::string&, bool) override {}
    bool IsReady(const std::string&) const override { return false; }
    void Show(const std::string&) override {}
};

// Shows a full-screen video advert on request and raises `on_finished` when it is over, when
// the service fails, or at once when no advert is ready: a caller waiting for on_finished is
// always released.
class AdManager : public engine::Singleton<AdManager>, public AdvertisingService::Listener {
  public:
    static constexpr const char* kPlacement = "video";

    engine::Event<> on_finished;
    // The service's identifier of this game; the stored setting "ad_game_id" replaces it at
    // start.
    static constexpr const char* kGameIdSetting = "ad_game_id";
    std::string game_id = "3581924";
    // Set in the scene; none: NoAdvertising.
    std::shared_ptr<AdvertisingService> service;

    void ShowAd();

    void OnAdReady(const std::string& placement) override;
    void OnAdStarted(const std::string& placement) override;
    void OnAdFinished(const std::string& placement, AdvertisingService::Result result) override;
    void OnAdError(const std::string& message) override;

  protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;
    void OnDestroy() override;
};
