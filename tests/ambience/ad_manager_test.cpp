// Adverts: on_finished always comes, at once when no advert is ready, else when the service
// reports the advert over or fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/headless_driver.h"
#include "tests/support/scratch_dir.h"
#include "ui/ad_manager.h"

namespace {

// A service that does what the test says and records what it was asked.
class ScriptedService : public AdvertisingService {
  public:
    // Whoever registered last; the tests call it directly to play the service's part.
    Listener* listener = nullptr;
    bool ready = false;
    std::string game_id;
    bool test_mode = false;
    std::vector<std::string> shown;

    void SetListener(Listener* l) override { listener = l; }
    void Initialize(const std::string& id, bool test) override {
        game_id = id;
        test_mode = test;
    }
    // Ready only for the placement "video", so asking for another name counts as no advert.
    bool IsReady(const std::string& placement) const override {
        return ready && placement == "video";
    }
    // Only notes the request and reports nothing back, so a shown advert stays open until the test
    // calls the listener.
    void Show(const std::string& placement) override { shown.push_back(placement); }
};

// One AdManager in a headless scene, with finished counting how often on_finished was raised.
class Adverts : public testing::Test {
  protected:
    void SetUp() override {
        ads = &driver.GetScene().CreateObject("AdManager").AddComponent<AdManager>();
        // The service has to be in place before the first Step, because that is when the manager
        // starts and registers with it.
        ads->service = service;
        ads->on_finished.AddListener([this] { ++finished; });
        driver.Step();
    }
    engine::HeadlessDriver driver;
    std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
    AdManager* ads = nullptr;
    int finished = 0;
};

TEST_F(Adverts, StartRegistersAndInitialisesTheServiceInTestMode) {
    EXPECT_EQ(service->listener, ads);
    EXPECT_EQ(service->game_id, ads->game_id);
    EXPECT_TRUE(service->test_mode);
    // The default identifier: seven decimal digits.
    AdManager fresh;
    ASSERT_EQ(fresh.game_id.size(), 7u);
    EXPECT_EQ(fresh.game_id.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(Adverts, NoAdvertReadyRaisesOnFinishedBeforeShowAdReturns) {
    ads->ShowAd();
    // No Step comes in between: the event is raised inside ShowAd itself.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(service->shown.empty());
}

TEST_F(Adverts, AReadyAdvertIsShownAndFinishesWhenTheServiceSaysSo) {
    using Result = AdvertisingService::Result;
    // A caller waits for the end of the advert and not for its outcome, so skipped and failed must
    // release it just as completed does. The counter and the record are reset for each round, as
    // the fixture is shared.
    for (Result result : {Result::Completed, Result::Skipped, Result::Failed}) {
        SCOPED_TRACE(static_cast<int>(result));
        finished = 0;
        service->shown.clear();
        service->ready = true;
        ads->ShowAd();
        EXPECT_EQ(service->shown, std::vector<std::string>{"video"});
        service->listener->OnAdReady("video");
        service->listener->OnAdStarted("video");
        // Neither ready nor started may count as the end.
        EXPECT_EQ(finished, 0);
        service->listener->OnAdFinished("video", result);
        EXPECT_EQ(finished, 1);
    }
}

// An error carries no placement and no OnAdFinished follows it here, so it has to raise the event
// by itself.
TEST_F(Adverts, AServiceErrorReleasesTheCaller) {
    service->ready = true;
    ads->ShowAd();
    service->listener->OnAdError("network unreachable");
    EXPECT_EQ(finished, 1);
}

// No service is assigned, so the manager uses the one it comes with.
TEST(AdvertsShipped, TheShippedServiceHasNoAdvertSoShowAdFinishesAtOnce) {
    engine::HeadlessDriver driver;
    auto& ads = driver.GetScene().CreateObject("AdManager").AddComponent<AdManager>();
    int finished = 0;
    ads.on_finished.AddListener([&finished] { ++finished; });
    driver.Step();
    ads.ShowAd();
    EXPECT_EQ(finished, 1);
}

TEST(AdvertsShipped, TheGameIdIsAStoredSetting) {
    const auto dir = tafl_test::ScratchDir("tafl_ad_game_id");
    // Cleared first as well as last, so settings left by a broken run cannot be read.
    std::filesystem::remove_all(dir);
    engine::HeadlessDriver driver;
    driver.GetEngine().OpenSettings(dir.string());
    // Stored before the manager exists, so it is there whenever the manager looks it up.
    driver.GetEngine().GetSettings()->SetString("ad_game_id", "1234567");
    auto& ads = driver.GetScene().CreateObject("AdManager").AddComponent<AdManager>();
    auto service = std::make_shared<ScriptedService>();
    ads.service = service;
    driver.Step();
    EXPECT_EQ(service->game_id, "1234567");
    std::filesystem::remove_all(dir);
}

TEST(AdvertsShipped, ASecondManagerRemovesItsOwnObject) {
    engine::HeadlessDriver driver;
    auto& first = driver.GetScene().CreateObject("Ads").AddComponent<AdManager>();
    engine::GameObject& second_object = driver.GetScene().CreateObject("More Ads");
    // The object is gone after the Step, so the plain reference may not be used then; the Ref can
    // still be asked and turns false.
    const engine::Ref<engine::GameObject> second(second_object);
    second_object.AddComponent<AdManager>();
    driver.Step();
    EXPECT_EQ(AdManager::instance.Get(), &first);
    EXPECT_FALSE(second);
}

}  // namespace
