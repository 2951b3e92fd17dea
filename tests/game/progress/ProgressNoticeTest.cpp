#include "game/progress/ProgressNotice.h"

#include <gtest/gtest.h>

#include "game/SpanGameFixture.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "game/progress/SaveLegacy.h"

// A player whose progress cannot be saved is told so on screen, once in the run, over any screen.
TEST_F(SpanGameTest, FailedSaveIsToldOnceOnScreen) {
    // The data folder's path runs through a file: nothing can be saved there.
    ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile({'x'}, _folder.Path() + "file"));
    _writable = _folder.Path() + "file/";
    Launch();
    ASSERT_TRUE(RunToGameMode());
    engine::Node* root = game->GetScene();
    Frame();
    EXPECT_EQ(root->GetChildByName(ProgressNotice::NODE_NAME), nullptr);  // nothing failed yet

    EXPECT_FALSE(game->_progress->SaveGame());
    EXPECT_EQ(log.CountContaining("could not create save " + _folder.Path() + "file/save: Not a directory"), 1);
    Frame();
    engine::Node* band = root->GetChildByName(ProgressNotice::NODE_NAME);
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->GetChildren().size(), 1u);
    auto* label = dynamic_cast<kvLabel*>(band->GetChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetString(), kvLoc::Get->GetText("progress_unsaved"));
    EXPECT_EQ(label->GetString(), "Your progress could not be saved. The game will try again.");
    // Gone after its time; a second failure is not told again.
    for (int i = 0; i < int((ProgressNotice::SECONDS + 1) * 60); ++i) Frame();
    EXPECT_EQ(root->GetChildByName(ProgressNotice::NODE_NAME), nullptr);
    EXPECT_FALSE(game->_progress->SaveGame());
    Frame();
    EXPECT_EQ(root->GetChildByName(ProgressNotice::NODE_NAME), nullptr);
    EXPECT_TRUE(game->_progress->IsSavePending());
}
