#pragma once
// AdvertStandInPanel: what the desktop player sees in place of a rewarded
// advert. The advertising SDK's stand-in hands it each advert it shows
// (ScriptedAdvertNetwork::setShowPresenter); the panel covers the whole
// screen above every other panel, names the advert's unit id and counts
// the watch down on real time (the game may be frozen under it), then says
// the reward is earned. Close, or the back key, ends the advert at once:
// rewarded only when the count finished. While it is up the back key is
// the advert's, as on a phone, so it never opens the quit dialog.

#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/services/scripted_advert_network.h"
#include "engine/ui/ui_label.h"

class AdvertStandInPanel : public engine::ComponentOf<AdvertStandInPanel> {
public:
    // Real seconds an advert takes to earn its reward.
    static constexpr float kWatchSeconds = 5.0f;
    static constexpr const char* kEarnedText = "Reward earned: close the advert";

    // Scene data.
    engine::Handle<engine::UILabel> unitLabel;
    engine::Handle<engine::UILabel> countdownLabel;

    // Shows the panel with a new advert (one already up is closed first, unrewarded).
    void present(std::shared_ptr<engine::AdvertSession> session);
    // The Close button and the back key.
    void Close();
    bool showing() const { return static_cast<bool>(session_); }

    // The network's presenter: the advert goes to this panel while it exists,
    // and closes unwatched otherwise.
    static engine::ScriptedAdvertNetwork::ShowPresenter presenterFor(AdvertStandInPanel* panel);

    void update() override;
    void onDisable() override;

private:
    void showCountdown();
    void endSession();

    std::shared_ptr<engine::AdvertSession> session_;
    float watched_ = 0.0f;
    int shownSeconds_ = -1;
};
