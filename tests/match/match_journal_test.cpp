/*
 * Checks that a match journal survives being written as text and parsed back, and that damaged
 * text is turned down with a telling message. Both tests start from one small journal on a real
 * map; the second spoils its saved text one edit at a time.
 */
#include "match/match_journal.h"

#include <gtest/gtest.h>

#include "boards/serialize.h"
#include "rules/notation.h"

namespace {

const std::string kMaps = std::string(TAFL_SOURCE_DIR) + "/assets/maps/";

// The moves are only parsed as notation for a 7 by 7 board, not played, so a journal whose match
// is already over can be built too.
MatchJournal Brandubh(const std::vector<std::string>& moves) {
    MatchJournal j;
    j.mode = "AI";
    j.difficulty = 0.75f;
    j.player_team = 1;
    j.start = Serialize::LoadBoard(kMaps + "brandubh.json", false);
    for (const std::string& m : moves)
        j.moves.push_back(Notation::ParseMove(m, 7, 7));
    return j;
}

// Changes the first match only. If the text to change is absent the test fails, since the case
// would otherwise run on an undamaged save.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

TEST(MatchJournal, TheSaveReadsBackAsTheMatchWas) {
    const MatchJournal saved = Brandubh({"a4-a5", "c4-c2", "a5-c5"});
    const MatchJournal back = ParseMatchSave(MatchSaveText(saved));
    EXPECT_EQ(back.mode, "AI");
    EXPECT_FLOAT_EQ(back.difficulty, 0.75f);
    EXPECT_EQ(back.player_team, 1);
    EXPECT_EQ(back.moves, saved.moves);
    EXPECT_EQ(Serialize::BoardToJson(*back.start), Serialize::BoardToJson(*saved.start));
    // Team 0 opens and the turns alternate, so team 1 is to move after all three moves or after
    // one, and team 0 after two.
    EXPECT_EQ(back.Position().current_team, 1);
    EXPECT_EQ(back.Position(1).current_team, 1);
    EXPECT_EQ(back.Position(2).current_team, 0);
}

TEST(MatchJournal, ADamagedSaveIsRefusedWithTheReason) {
    const std::string good = MatchSaveText(Brandubh({"a4-a5", "c4-c2"}));
    // Each reason is a fragment the error message must contain. In the last case four moves bring
    // the pieces back to where they began, so the ninth move gives the position after a4-a5 for
    // the third time.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "not a saved match"},
        {good.substr(0, good.size() / 2), "not a saved match"},
        {"[1, 2]", "not a saved match"},
        {Replace(good, "\"version\":1", "\"version\":7"), "another version"},
        {Replace(good, "\"mode\":\"AI\"", "\"mode\":\"Online\""), "\"mode\""},
        {Replace(good, "\"difficulty\":0.75", "\"difficulty\":\"hard\""), "\"difficulty\""},
        {Replace(good, "\"difficulty\":0.75", "\"difficulty\":4"), "\"difficulty\""},
        {Replace(good, "\"player_team\":1", "\"player_team\":-1"), "\"player_team\""},
        {Replace(good, "\"player_team\":1", "\"player_team\":2"), "\"player_team\""},
        {Replace(good, "\"width\":7", "\"width\":8"), "the board is damaged"},
        {Replace(good, "\"moves\":[", "\"movez\":["), "no \"moves\""},
        {Replace(good, "\"c4-c2\"", "3"), "move 2 is not a text"},
        {Replace(good, "\"c4-c2\"", "\"c4-q9\""), "move 2: "},
        {Replace(good, "\"c4-c2\"", "\"c4-e2\""), "Invalid move"},
        {MatchSaveText(Brandubh(
             {"a4-a5", "c4-c3", "a5-a4", "c3-c4", "a4-a5", "c4-c3", "a5-a4", "c3-c4", "a4-a5"})),
         "the saved match is over"},
    };
    for (const auto& c : cases) {
        try {
            ParseMatchSave(c.text);
            ADD_FAILURE() << "taken: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.text.substr(0, 200) << "\n"
                << e.what();
        }
    }
}
