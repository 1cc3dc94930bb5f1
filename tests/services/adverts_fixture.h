#pragma once
// A run of the advertising manager against the scripted advert network: the
// network's callbacks run at once on its thread (its clock stands still
// unless a test moves it), the network is reachable, and analytics is ready
// so the manager's events are recorded. Frames take a chosen length of real
// time, so the manager's waits on real time can be measured in frames.

#include <memory>
#include <string>
#include <vector>

#include "engine/services/scripted_advert_network.h"
#include "engine/services/scripted_http_client.h"
#include "services/admob_manager.h"
#include "tests/services/game_services_fixture.h"

class AdvertsTest : public GameServicesTest {
protected:
    void SetUp() override;

    // A platform record with these floor lists, one per slot.
    static AdMob_Manager::PlatformData record(const std::vector<std::vector<std::string>>& rewarded,
                                              const std::vector<std::vector<std::string>>& interstitial = {});

    // The scripted network, the HTTP client's reachability and the analytics
    // service, installed afresh (after restart() too).
    void installServices();
    // The manager on "AdMob" with FirebaseManager beside it; the test may
    // change the configuration before the first tick (its start).
    AdMob_Manager* createManager(AdMob_Manager::PlatformData data, bool withFirebase = true);
    // Ticks until the manager is initialised; false when it does not get there.
    bool initialise(int maxFrames = 30);

    // One frame of `seconds`, after the network's due callbacks have run, so
    // what they posted is handled in this frame.
    void tick(float seconds = 1.0f / 60.0f);
    void ticks(int n, float seconds = 1.0f / 60.0f);
    // The network's clock moved on by `ms` (its delayed loads and shows come due).
    void advanceNetwork(int ms);

    // Analytics events of that name, each as "label=value".
    std::vector<std::string> eventsNamed(const std::string& name) const;
    std::vector<std::string> loadedUnits() const;

    engine::ScriptedAdvertNetwork* network = nullptr;
    engine::ScriptedHttpClient* http = nullptr;
    AdMob_Manager* manager = nullptr;
};
