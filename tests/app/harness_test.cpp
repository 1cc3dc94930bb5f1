// The in-process harness boots the game the way the executable does, and two
// harnesses in a row are two starts of the game: a fresh player, then the
// same player again.

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "core/state_manager.h"
#include "engine/core/preferences.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/game_harness.h"

namespace {

using citydrive_test::GameHarness;

TEST(GameHarness, BootsToTheGarageAndASecondStartOnTheSameFolderCountsTheSecondPlay) {
    std::filesystem::path kept;
    {
        GameHarness game;
        ASSERT_TRUE(game.bootToGarage());
        EXPECT_TRUE(game.log().contains("This is your 1 play!"));
        EXPECT_TRUE(game.log().contains("Loaded scene scene_TheCrazy"));
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "scene_TheCrazy");
        EXPECT_TRUE(GameManager::playerInGarage());
        kept = game.dataDir().parent_path() / (game.dataDir().filename().string() + "_kept");
        std::filesystem::remove_all(kept);
        game.frames(1);
        game.stop();
        std::filesystem::copy(game.dataDir(), kept, std::filesystem::copy_options::recursive);
    }
    {
        GameHarness::Settings again;
        again.dataDir = kept;
        GameHarness game(again);
        ASSERT_TRUE(game.bootToGarage());
        EXPECT_TRUE(game.log().contains("This is your 2 play!"));
    }
    std::filesystem::remove_all(kept);
}

TEST(GameHarness, ClickRefusesAWidgetThatIsNotThere) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    EXPECT_FALSE(game.click("no_such_widget"));
    EXPECT_FALSE(GameHarness::pressable(nullptr));
}

}  // namespace

namespace {

TEST(GameHarness, TheBackKeyOpensTheQuitDialogAndItsButtonClosesItThroughAClick) {
    GameHarness game;
    ASSERT_TRUE(game.bootToGarage());
    game.pressKey(engine::KeyCode::Escape);
    game.frames(30);  // the dialog pops up
    ASSERT_TRUE(StateManager::_backScreenOpen);
    EXPECT_TRUE(game.click("btn_no"));
    game.frames(30);
    EXPECT_FALSE(StateManager::_backScreenOpen);
}

}  // namespace
