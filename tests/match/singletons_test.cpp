/*
 * Builds a scene with two BoardManagers and two GameManagers, steps it once, and checks that each
 * `instance` points to the component made first while the later one's whole object is gone from
 * the scene. The lookups by name come only after that step.
 */
#include <gtest/gtest.h>

#include "engine/platform/headless/headless_driver.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"

TEST(MatchSingletons, ASecondInstanceRemovesItsOwnObject) {
    engine::HeadlessDriver driver;
    engine::Scene& scene = driver.GetScene();
    auto& first = scene.CreateObject("BoardManager").AddComponent<BoardManager>();
    auto& second_object = scene.CreateObject("Another BoardManager");
    second_object.AddComponent<BoardManager>();
    auto& gm = scene.CreateObject("GameManager").AddComponent<GameManager>();
    scene.CreateObject("Another GameManager").AddComponent<GameManager>();
    driver.Step();
    EXPECT_EQ(BoardManager::instance.Get(), &first);
    EXPECT_EQ(GameManager::instance.Get(), &gm);
    EXPECT_EQ(scene.Find("Another BoardManager"), nullptr);
    EXPECT_EQ(scene.Find("Another GameManager"), nullptr);
    EXPECT_NE(scene.Find("BoardManager"), nullptr);
}
