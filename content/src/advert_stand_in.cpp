#include "content/src/advert_stand_in.h"

#include <cmath>

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"

void AdvertStandInPanel::present(std::shared_ptr<engine::AdvertSession> session) {
    if (!session) return;
    if (session_) endSession();
    session_ = std::move(session);
    watched_ = 0.0f;
    shownSeconds_ = -1;
    if (unitLabel) unitLabel->setText(session_->unitId());
    showCountdown();
    gameObject()->setActive(true);
    const engine::Handle<AdvertStandInPanel> self(this);
    engine::Input::setKeyCapture([self](engine::KeyCode key) {
        if (key == engine::Input::backKey)
            if (AdvertStandInPanel* panel = self.get()) panel->Close();
    });
}

void AdvertStandInPanel::Close() {
    endSession();
    gameObject()->setActive(false);
}

void AdvertStandInPanel::endSession() {
    engine::Input::setKeyCapture(nullptr);
    if (std::shared_ptr<engine::AdvertSession> session = std::move(session_)) session->close();
}

namespace {
// Frame times do not add up exactly (60 frames of 1/60 s fall a hair short of
// a second): within a millisecond counts as there.
constexpr float kSlack = 0.001f;
}  // namespace

void AdvertStandInPanel::update() {
    if (!session_ || session_->completed()) return;
    watched_ += engine::Time::unscaledDeltaTime();
    if (watched_ >= kWatchSeconds - kSlack) {
        session_->complete();
        if (countdownLabel) countdownLabel->setText(kEarnedText);
        return;
    }
    showCountdown();
}

void AdvertStandInPanel::showCountdown() {
    const int seconds = int(std::ceil(kWatchSeconds - watched_ - kSlack));
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    if (countdownLabel) countdownLabel->setText("Reward in " + std::to_string(seconds) + " s");
}

void AdvertStandInPanel::onDisable() {
    // Hidden by anything but Close (a scene teardown): the advert still ends,
    // so the game is told and the keys come back.
    endSession();
}

engine::ScriptedAdvertNetwork::ShowPresenter AdvertStandInPanel::presenterFor(AdvertStandInPanel* panel) {
    const engine::Handle<AdvertStandInPanel> target(panel);
    return [target](std::shared_ptr<engine::AdvertSession> session) {
        if (AdvertStandInPanel* p = target.get())
            p->present(std::move(session));
        else
            session->close();
    };
}
