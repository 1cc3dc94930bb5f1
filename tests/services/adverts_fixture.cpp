/*
 * Puts a scripted advert network and HTTP client behind the engine's platform services, then
 * drives the advert manager frame by frame. Tests build a floor record, create the manager from
 * it, tick until it is initialised and then read back what was loaded or logged. Each tick drains
 * the network's callback thread before running the engine frame, so results don't depend on thread
 * timing.
 */
#include "tests/services/adverts_fixture.h"

#include <chrono>
#include <variant>

#include "engine/core/format.h"
#include "engine/scene/frame_loop.h"
#include "engine/services/platform_services.h"
#include "services/firebase_manager.h"

void AdvertsTest::SetUp() {
    GameServicesTest::SetUp();
    installServices();
}

void AdvertsTest::installServices() {
    auto n = std::make_unique<engine::ScriptedAdvertNetwork>();
    // The raw pointer is taken before the move hands ownership to PlatformServices; a later
    // installServices() call replaces it.
    network = n.get();
    network->setAdapters({{"com.google.android.gms.ads.MobileAds", engine::AdapterState::Ready}});
    network->callbackThread().setManualClock(true);
    engine::PlatformServices::setAdverts(std::move(n));
    auto h = std::make_unique<engine::ScriptedHttpClient>();
    http = h.get();
    http->setReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    engine::PlatformServices::setHttp(std::move(h));
}

AdMob_Manager::PlatformData AdvertsTest::record(const std::vector<std::vector<std::string>>& rewarded,
                                                const std::vector<std::vector<std::string>>& interstitial) {
    AdMob_Manager::PlatformAdData android;
    for (const auto& floors : rewarded) android.rewardFloorData.push_back({floors});
    for (const auto& floors : interstitial) android.rewardedInterstitialFloorData.push_back({floors});
    AdMob_Manager::PlatformData data;
    data.AndroidAdData = android;
    return data;
}

AdMob_Manager* AdvertsTest::createManager(AdMob_Manager::PlatformData data, bool withFirebase) {
    engine::GameObject* object = engine::GameObject::create("AdMob");
    // Firebase goes first: one frame starts its dependency check, and the next delivers the ready
    // result before the advert manager exists.
    if (withFirebase) {
        object->addComponent<FirebaseManager>();
        frame();
        analytics().finishDependencyCheck();
        frame();
    }
    manager = object->addComponent<AdMob_Manager>(std::move(data));
    return manager;
}

bool AdvertsTest::initialise(int maxFrames) {
    // A manager that is already initialised skips the loop but still gets the extra tick below, so
    // success can take maxFrames + 1 ticks.
    for (int i = 0; i < maxFrames && !manager->isAdMobInitialized; ++i) tick();
    if (!manager->isAdMobInitialized) return false;
    // The preload's load steps run at the frame's end; their answers at the next.
    tick();
    return true;
}

void AdvertsTest::tick(float seconds) {
    network->callbackThread().waitIdle();
    engine::Engine::runFrame(seconds);
}

void AdvertsTest::ticks(int n, float seconds) {
    for (int i = 0; i < n; ++i) tick(seconds);
}

// Runs no frame, so a tick must follow before the manager handles what the callbacks posted.
void AdvertsTest::advanceNetwork(int ms) {
    network->callbackThread().advance(std::chrono::milliseconds(ms));
    network->callbackThread().waitIdle();
}

// Yields one entry per parameter, so an event sent without parameters adds nothing and looks the
// same as one never sent.
std::vector<std::string> AdvertsTest::eventsNamed(const std::string& name) const {
    std::vector<std::string> out;
    for (const citydrive_test::RecordedEvent& e : const_cast<AdvertsTest*>(this)->analytics().events()) {
        if (e.name != name) continue;
        for (const engine::AnalyticsParameter& p : e.parameters) {
            std::string value;
            if (const auto* s = std::get_if<std::string>(&p.value)) value = *s;
            if (const auto* i = std::get_if<int64_t>(&p.value)) value = std::to_string(*i);
            // Doubles become a fixed word: 1.5 under "n" gives "n=float", while integer 3 gives
            // "n=3".
            if (std::holds_alternative<double>(p.value)) value = "float";
            out.push_back(p.name + "=" + value);
        }
    }
    return out;
}

std::vector<std::string> AdvertsTest::loadedUnits() const {
    std::vector<std::string> out;
    for (const auto& load : network->loads()) out.push_back(load.unitId);
    return out;
}
