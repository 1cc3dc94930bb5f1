// The modal click lock: stacked locks, the skip earned by 20 s of foreground
// real time, silent locks, and locks removed by the token their push gave.

#include "core/rooter.h"
#include "engine/scene/application.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/time.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_texture.h"
#include "services/click_lock_manager.h"
#include "tests/services/game_services_fixture.h"

namespace {

class ClickLockTest : public GameServicesTest {
protected:
    ClickLockManager* lock = nullptr;
    engine::GameObject* container = nullptr;
    engine::GameObject* overlay = nullptr;
    engine::UILabel* text = nullptr;
    engine::UITexture* background = nullptr;

    void SetUp() override {
        GameServicesTest::SetUp();
        lock = engine::GameObject::create("_Managers")->addComponent<ClickLockManager>();
        container = engine::GameObject::create("ClickLock_Panel");
        background = engine::GameObject::create("background", container->transform())->addComponent<engine::UITexture>();
        text = engine::GameObject::create("text", container->transform())->addComponent<engine::UILabel>();
        overlay = engine::GameObject::create("skip_overlay", container->transform());
        lock->container = container;
        lock->centerText = text;
        lock->skipOverlay = overlay;
        lock->background = background;
        overlay->setActive(false);
        container->setActive(false);
        // The world frozen, as under a paused game: the lock counts real time.
        engine::Time::setTimeScale(1e-6f);
        tick();
    }

    // Quarter seconds add up exactly, so 80 of them are 20.0 s.
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Engine::runFrame(0.25f);
    }
    bool skipShown() const { return overlay->activeSelf(); }
};

}  // namespace

TEST_F(ClickLockTest, TheSkipAppearsAfterTwentySecondsOfForegroundRealTime) {
    lock->ShowClickLock("Hold on!", true);
    EXPECT_TRUE(container->activeSelf());
    EXPECT_EQ(text->text(), "Hold on!");
    EXPECT_FLOAT_EQ(background->alpha(), 0.8f);
    tick(79);
    EXPECT_FALSE(skipShown());
    tick();
    EXPECT_TRUE(skipShown());

    // Away for a while after 15 s: the count starts again on the way back.
    lock->SkipClickLock();
    EXPECT_FALSE(container->activeSelf());
    lock->ShowClickLock("Hold on!", true, false, false, false, true);
    EXPECT_FLOAT_EQ(background->alpha(), 1.0f);
    tick(60);
    engine::Application::setFocus(false);
    tick(200);
    EXPECT_FALSE(skipShown());
    engine::Application::setFocus(true);
    tick(79);
    EXPECT_FALSE(skipShown());
    tick();
    EXPECT_TRUE(skipShown());
    // A pause and resume restart it too, and hide the earned overlay.
    engine::Application::setPaused(true);
    EXPECT_FALSE(skipShown());
    engine::Application::setPaused(false);
    tick(79);
    EXPECT_FALSE(skipShown());
}

TEST_F(ClickLockTest, StackedLocksEarnTheSkipEachAndASkipPopsOnlyTheTop) {
    // The older one earns its 20 s first: the overlay shows, the skip pops the newer one,
    // and the overlay stays for the older one, whose message the label shows again.
    lock->ShowClickLock("Waiting for the store", true);
    tick(40);
    lock->ShowClickLock("Hold on!", true);
    EXPECT_FALSE(skipShown());
    tick(40);
    EXPECT_TRUE(skipShown());
    lock->SkipClickLock();
    EXPECT_EQ(lock->activeClickLockCount(), 1);
    EXPECT_TRUE(skipShown());
    EXPECT_EQ(text->text(), "Waiting for the store");

    // A newer lock showing its skip at once, over one that has not earned its
    // own (its count restarted): after the skip the overlay goes.
    lock->ResetTimer();
    lock->ShowClickLock("Now!", true, false, true);
    EXPECT_TRUE(skipShown());
    lock->SkipClickLock();
    EXPECT_EQ(lock->activeClickLockCount(), 1);
    EXPECT_FALSE(skipShown());
}

TEST_F(ClickLockTest, SilentLocksReplacedLocksAndEmptyPops) {
    lock->ShowClickLock("Quiet", true, false, true, true);
    lock->SkipClickLock();
    EXPECT_EQ(lock->activeClickLockCount(), 1);
    lock->HideClickLock();
    EXPECT_EQ(lock->activeClickLockCount(), 0);
    EXPECT_FALSE(container->activeSelf());

    lock->ShowClickLock("one");
    lock->ShowClickLock("two");
    lock->ShowClickLock("only", true, true);
    EXPECT_EQ(lock->activeClickLockCount(), 1);
    lock->HideClickLock();
    EXPECT_FALSE(container->activeSelf());

    lock->HideClickLock();
    EXPECT_EQ(lock->activeClickLockCount(), 0);
    EXPECT_FALSE(container->activeSelf());
    EXPECT_FALSE(lock->isVisible());
    lock->SkipClickLock();  // nothing to skip
    EXPECT_EQ(lock->activeClickLockCount(), 0);
}

TEST_F(ClickLockTest, ATokenRemovesItsOwnLockAndTheCountIsTheStack) {
    const int review = lock->ShowClickLock("Hold on!");
    lock->ShowClickLock("Something else");
    // The review's flow ends while another lock is on top: only its own goes.
    lock->HideClickLock(review);
    ASSERT_EQ(lock->activeClickLockCount(), 1);
    EXPECT_EQ(lock->activeClickLocks()[0].centerTextString, "Something else");
    lock->HideClickLock(review);
    EXPECT_EQ(lock->activeClickLockCount(), 1);

    lock->ShowClickLock("b");
    lock->ShowClickLock("c");
    lock->setActiveClickLockCount(9);
    EXPECT_EQ(lock->activeClickLockCount(), 3);
    EXPECT_TRUE(log().contains("ClickLockManager: 9 locks asked for, 3 held; the count is unchanged"));
    lock->setActiveClickLockCount(1);
    EXPECT_EQ(lock->activeClickLockCount(), 1);
    EXPECT_EQ(text->text(), "Something else");
    lock->setActiveClickLockCount(0);
    EXPECT_FALSE(container->activeSelf());
}

TEST_F(ClickLockTest, TheSkipButtonOfTheCoreSkips) {
    lock->ShowClickLock("Hold on!", true, false, true);
    engine::GameObject* button = engine::GameObject::create("btn_clicklock_skip", overlay->transform());
    button->addComponent<ClickLockBtnHandler>();
    button->sendMessage("onClick");
    EXPECT_EQ(lock->activeClickLockCount(), 0);
    EXPECT_FALSE(container->activeSelf());
}
