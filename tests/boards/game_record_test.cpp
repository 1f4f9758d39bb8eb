/*
 * Tests game records, text made of tags and numbered moves, from parsing through finding the start
 * board to replaying the moves by the rules. Parse turns text into a Record, StartBoard finds the
 * board its Map tag names, and Play applies the moves to that board. A failure in these steps is a
 * RecordError with a line and a reason, which ExpectRefused checks. Replays are compared with
 * RulesMatch, which plays the same moves without any record. Most records use the 7 x 7 Brandubh
 * map.
 */
#include "boards/game_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "boards/map_lookup.h"
#include "boards/serialize.h"
#include "rules/board_fixtures.h"
#include "rules/notation.h"
#include "rules/rules_match.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;
using namespace GameRecord;

namespace {

const std::string kMaps = std::string(TAFL_SOURCE_DIR) + "/assets/maps";

//   7 x..t..x
//   6 ...t...
//   5 ...T...
//   4 ttTKTtt
//   3 ...T...
//   2 ...t...
//   1 x..t..x
//     abcdefg
// The attackers close on d5 from c5 and e5 and take it with the last move.
const std::string kCapture = "1. a4-a5 c4-c2 2. a5-c5 c2-b2 3. g4-g5 b2-b3 4. g5-e5xd5";
// Both sides shuttle; the attackers' third a4-a5 loses them the match.
const std::string kRepetition =
    "1. a4-a5 c4-c3 2. a5-a4 c3-c4 3. a4-a5 c4-c3 4. a5-a4 c3-c4 5. a4-a5";

std::string Brandubh(const std::string& moves, const std::string& extra_tags = "") {
    return "[Map \"Brandubh\"]\n" + extra_tags + "\n" + moves + "\n";
}

// With an empty dir no board file beside the record is named, and the built-in maps decide.
Tafl::BoardPtr StartOf(const Record& record, const std::string& dir = "") {
    return StartBoard(record, dir, kMaps);
}

// The board after `moves` played straight through the rules.
std::string PlayedByRules(const std::string& map, const std::vector<std::string>& moves) {
    RulesMatch match(Serialize::LoadBoard(kMaps + "/" + map, false));
    for (const std::string& m : moves) {
        std::vector<std::string> events;
        // Squares are parsed for a 7 x 7 board, so this helper suits maps of that size. Play
        // returns an empty string when it accepts a move, otherwise its reason.
        EXPECT_EQ(match.Play(Notation::ParseMove(m, 7, 7), events), "") << m;
    }
    return Serialize::BoardToJson(*match.Board().board);
}

// Parsing, finding the board and playing share one try block, so a case may fail at any of the
// three stages. The line must match exactly, the reason only in part.
void ExpectRefused(const std::string& text, int line, const std::string& reason) {
    try {
        const Record record = Parse(text);
        Play(record, StartOf(record));
        ADD_FAILURE() << "accepted:\n" << text;
    } catch (const RecordError& e) {
        EXPECT_EQ(e.Line(), line) << text << "\n" << e.what();
        EXPECT_NE(e.Reason().find(reason), std::string::npos) << text << "\n" << e.what();
    }
}

}  // namespace

TEST(GameRecord, WrittenRecordReadsBackTagsMovesAndCaptures) {
    Record record;
    record.Set("Map", "Brandubh");
    // The quotes and the backslash have a meaning inside a quoted tag value, so they come back
    // intact only if writing and reading agree on the escapes.
    record.Set("Attacker", "Ann \"the Axe\" \\ Co");
    record.Set("Date", "2026-12-24");
    record.Set("Result", kUnfinished);
    // Eleven rounds give 22 half-moves, one full move more than fits on a line. They are written
    // and parsed but never played, so their captures need not be possible on a board.
    for (int i = 0; i < 11; ++i) {
        record.moves.push_back({Tafl::Move(0, 3, 0, 4), {}, 0});
        // Coordinates count from 0 and squares from a1: (1, 2) is b3 and (3, 4) is d5, as the text
        // below shows.
        record.moves.push_back({Tafl::Move(0, 4, 0, 3), {{1, 2}, {3, 4}}, 0});
    }
    const std::string text = Write(record);
    EXPECT_NE(text.find("1. a4-a5 a5-a4xb3xd5 2. "), std::string::npos) << text;
    EXPECT_NE(text.find("\n11. a4-a5"), std::string::npos) << "ten moves to a line:\n" << text;

    const Record back = Parse(text);
    ASSERT_EQ(back.tags.size(), record.tags.size());
    for (size_t i = 0; i < back.tags.size(); ++i) {
        EXPECT_EQ(back.tags[i].name, record.tags[i].name);
        EXPECT_EQ(back.tags[i].value, record.tags[i].value);
    }
    ASSERT_EQ(back.moves.size(), record.moves.size());
    for (size_t i = 0; i < back.moves.size(); ++i) {
        EXPECT_EQ(back.moves[i].move, record.moves[i].move) << i;
        EXPECT_EQ(back.moves[i].captures.size(), record.moves[i].captures.size()) << i;
    }
    EXPECT_EQ(back.moves[1].captures[1].x, 3);
    EXPECT_EQ(back.moves[1].captures[1].y, 4);
    EXPECT_EQ(back.moves[21].line, 7);
}

TEST(GameRecord, DamagedTextIsRefusedWithItsLineAndReason) {
    const struct {
        std::string text;
        int line;
        std::string reason;
    } cases[] = {
        {"1. a4-a5\n", 1, "no Map tag"},
        {"[Map \"Brandubh\"\n", 1, "ends with ]"},
        {"[Map Brandubh]\n", 1, "double quotes"},
        {"[Map \"Brandubh]\n", 1, "no closing quote"},
        {"[Map \"Brandubh\" x]\n", 1, "text after"},
        {"[Ma-p \"Brandubh\"]\n", 1, "not a tag name"},
        {"[Map \"Brandubh\"]\n[Map \"Tablut\"]\n", 2, "second Map"},
        {"[Map \"\"]\n", 1, "names no map"},
        {"[Map \"Brandubh\"]\n[Rules \"corner_exit, fast_king\"]\n", 2, "\"fast_king\" is no rule"},
        {"[Map \"Brandubh\"]\n[Date \"24.12.2026\"]\n", 2, "not a date"},
        {"[Map \"Brandubh\"]\n[Date \"2026-13-01\"]\n", 2, "not a date"},
        {"[Map \"Brandubh\"]\n[Result \"1-0\"]\n", 2, "is none of"},
        {"[Map \"Brandubh\"]\n\n1. a4-a5\n[Date \"2026-12-24\"]\n", 4, "tags come first"},
        {Brandubh("a4-a5"), 3, "move number 1. was expected"},
        {Brandubh("2. a4-a5"), 3, "move number 1. was expected"},
        {Brandubh("1. a4-a5 c4-c2\n3. a5-c5"), 4, "move number 2. was expected"},
        {Brandubh("1. a4-a5 2. a5-a4"), 3, "the defender's move 1. was expected"},
        {Brandubh("1. a4-a5 c4-c2 2."), 3, "no move after it"},
        {Brandubh("1. a4-a5 c4-c2\n2. 3."), 4, "no move after it"},
        {Brandubh("1. a4-a5 c4-c2 2. a5!c5"), 3, "is not"},
        {Brandubh("1. 0,3-0,4"), 3, "writes moves as d1-d4"},
        {Brandubh("1. a4-a5x"), 3, "is not"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.text, c.line, c.reason);
}

TEST(GameRecord, MovesTheRulesRefuseAreNamedOnTheirLine) {
    const struct {
        std::string text;
        int line;
        std::string reason;
    } cases[] = {
        // c4 is the defenders' piece: the attackers move first.
        {Brandubh("1. c4-c2"), 3, "1. c4-c2 (attacker): Not your piece"},
        {Brandubh("1. a4-a5\nc4-e2"), 4, "1. c4-e2 (defender): Invalid move"},
        {Brandubh("1. a4-a9"), 3, "leaves the board"},
        {Brandubh("1. a4-a5 c4-c2 2. a5-d5"), 3, "2. a5-d5 (attacker)"},
        // Captures written must be those the rules take.
        {Brandubh("1. a4-a5xb5"), 3, "takes nothing, not b5"},
        {Brandubh(kCapture.substr(0, kCapture.size() - 2) + "e4"), 3, "takes d5, not e4"},
        {Brandubh(kRepetition + " c3-c4"), 3, "The match is over"},
        {Brandubh(kRepetition, "[Result \"Attacker wins\"]\n"), 2,
         "the moves end the match: Defender wins, the other side repeated its move"},
        {Brandubh(kRepetition, "[Result \"*\"]\n"), 2, "the moves end the match"},
        {"[Map \"Hnefatafl of Atlantis\"]\n", 1, "built-in maps: Brandubh"},
    };
    for (const auto& c : cases)
        ExpectRefused(c.text, c.line, c.reason);
}

TEST(GameRecord, ReplayGivesTheBoardTheRulesGiveAtEveryMove) {
    const Record record = Parse(Brandubh(kCapture));
    const Tafl::BoardPtr start = StartOf(record);
    const std::string before = Serialize::BoardToJson(*start);
    const std::vector<std::string> moves = {"a4-a5", "c4-c2", "a5-c5", "c2-b2",
                                            "g4-g5", "b2-b3", "g5-e5"};
    // k is the number of half-moves to play, so 0 gives the start board and 7 the whole record.
    // Going through all eight values compares each position on the way, not just the last one.
    for (size_t k = 0; k <= moves.size(); ++k) {
        const Replay r = Play(record, start, k);
        EXPECT_EQ(r.played, k);
        EXPECT_EQ(Serialize::BoardToJson(*r.board),
                  PlayedByRules("brandubh.json", {moves.begin(), moves.begin() + long(k)}))
            << k;
        // The attackers are team 0 and move first, so they are on turn after an even number of
        // half-moves.
        EXPECT_EQ(r.current_team, int(k % 2));
    }
    // One start board served all the replays above, which works only if Play leaves it alone.
    EXPECT_EQ(Serialize::BoardToJson(*start), before) << "the start board is left untouched";
    const Replay all = Play(record, start);
    // There is one list of captures per half-move, including those that take nothing. The seventh,
    // index 6, holds the one captured piece.
    ASSERT_EQ(all.captures.size(), 7u);
    ASSERT_EQ(all.captures[6].size(), 1u);
    EXPECT_EQ(Notation::SquareName(all.captures[6][0]), "d5");
    // -1 stands for a match that the moves leave undecided.
    EXPECT_EQ(all.winner, -1);

    // Captures may be left out; the rules find them.
    const Record bare = Parse(Brandubh(kCapture.substr(0, kCapture.size() - 3)));
    // Dropping the last three characters removes "xd5" and leaves g5-e5. The final board must be
    // the same, with d5 taken.
    EXPECT_EQ(Serialize::BoardToJson(*Play(bare, start).board), Serialize::BoardToJson(*all.board));
}

TEST(GameRecord, AFinishedMatchKeepsItsWinnerAndAResignationIsTaken) {
    const Record record = Parse(Brandubh(kRepetition, "[Result \"Defender wins\"]\n"));
    const Replay r = Play(record, StartOf(record));
    EXPECT_EQ(r.winner, Tafl::kDefenders);
    EXPECT_EQ(r.end_reason, "the other side repeated its move");
    // The moves leave the match open: a resignation decided it.
    const Record resigned = Parse(Brandubh("1. a4-a5", "[Result \"Attacker wins\"]\n"));
    // The winner in a Replay comes from the moves alone, so the Result tag is accepted here
    // without changing it.
    EXPECT_EQ(Play(resigned, StartOf(resigned)).winner, -1);
}

TEST(GameRecord, TheMapIsABoardFileBesideTheRecordOrABuiltInMapInAnyCase) {
    const fs::path dir = tafl_test::ScratchDir("tafl_game_record");
    fs::create_directories(dir);
    // A board file beside the record wins over the built-in map of the same name.
    const Tafl::BoardPtr tablut = Serialize::LoadBoard(kMaps + "/tablut.json", false);
    Serialize::SaveBoard((dir / "Brandubh").string(), *tablut, false);
    // Saved in the other form than the file above. The record gives just a name, so StartBoard has
    // to cope with either form without being told.
    Serialize::SaveBoard((dir / "mine.bin").string(), *tablut, true);

    EXPECT_EQ(StartOf(Parse("[Map \"bRANDUBH\"]\n"))->width, 7);
    EXPECT_EQ(StartOf(Parse("[Map \"Brandubh\"]\n"), dir.string())->width, 9);
    EXPECT_EQ(StartOf(Parse("[Map \"mine.bin\"]\n"), dir.string())->width, 9);

    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // anything reads it.
    std::ofstream(dir / "2026-12-24-101500.txt") << "[Map \"Brandubh\"]\n";
    std::ofstream(dir / "2026-12-25-090000.txt") << "[Map \"Brandubh\"]\n";
    // A folder whose name ends in .txt must not be taken for a record.
    fs::create_directories(dir / "folder.txt");
    // The later date comes first. The two board files in the same folder are left out, as is
    // folder.txt.
    EXPECT_EQ(RecordFiles(dir.string()),
              (std::vector<std::string>{(dir / "2026-12-25-090000.txt").string(),
                                        (dir / "2026-12-24-101500.txt").string()}));
    EXPECT_TRUE(RecordFiles((dir / "nowhere").string()).empty());

    // The text stops in the middle of a value. The file is found, so the error must say that it is
    // damaged and not that no such map exists.
    std::ofstream(dir / "broken.json") << "{\"name\":";
    try {
        StartOf(Parse("[Date \"2026-01-02\"]\n[Map \"broken.json\"]\n"), dir.string());
        ADD_FAILURE() << "a damaged board was taken";
    } catch (const RecordError& e) {
        // The Map tag stands second in this text, and the fault of the board is charged to that
        // tag's line.
        EXPECT_EQ(e.Line(), 2);
        EXPECT_NE(e.Reason().find("is damaged"), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
}

TEST(GameRecord, ARulesTagReplacesTheMapsFlagsAndItsFixtures) {
    // Brandubh has a throne and corner exits; without them the corners are plain squares.
    const Tafl::BoardPtr plain = StartOf(Parse("[Map \"Brandubh\"]\n[Rules \"none\"]\n"));
    EXPECT_EQ(plain->rules, Tafl::Rules{});
    EXPECT_EQ(plain->tiles[0]->obj, nullptr);
    // 3 + 3 * 7 = 24 is the middle square (3, 3), where the throne would stand. Index 0 is the
    // corner (0, 0).
    EXPECT_EQ(plain->tiles[3 + 3 * 7]->obj, nullptr);

    const Tafl::BoardPtr walls =
        StartOf(Parse("[Map \"Brandubh\"]\n[Rules \"shield_wall, corner_exit\"]\n"));
    EXPECT_TRUE(walls->rules.shield_wall);
    EXPECT_TRUE(walls->rules.corner_exit);
    // The tag is the full set of flags and is not added to the map's own: Brandubh has a throne,
    // but the tag does not list it.
    EXPECT_FALSE(walls->rules.kings_throne);
    // Index 6 is the corner (6, 0) on a board 7 wide. Fatal on failure because the next line
    // dereferences the fixture.
    ASSERT_NE(walls->tiles[6]->obj, nullptr);
    EXPECT_EQ(walls->tiles[6]->obj->type, "Exit");
    EXPECT_EQ(RulesText(walls->rules), "shield_wall, corner_exit");
    EXPECT_EQ(RulesText({}), "none");
}

TEST(GameRecord, EveryBuiltInMapIsAMapTag) {
    const std::vector<BuiltInMap> maps = BuiltInMaps(kMaps);
    ASSERT_GE(maps.size(), 9u);
    for (const BuiltInMap& m : maps) {
        const Tafl::BoardPtr board = StartOf(Parse("[Map \"" + m.name + "\"]\n"));
        Tafl::BoardPtr own = Serialize::LoadBoard(m.path, false);
        BoardRules laid;
        // Both names refer to one board, so the fixtures laid through BoardRules show up in own.
        // StartBoard lays them as well, and without this step the two texts could differ.
        laid.board = own;
        ApplyRuleFixtures(laid);
        EXPECT_EQ(Serialize::BoardToJson(*board), Serialize::BoardToJson(*own)) << m.name;
    }
    // The game's catalogue in place of the maps folder.
    const Record record = Parse("[Map \"Tablut\"]\n");
    int asked = 0;
    // A catalogue answers a name with a board, or with nullptr when it has none. The counter shows
    // how often it was asked.
    const auto catalogue = [&](const std::string& name) -> Tafl::BoardPtr {
        ++asked;
        return name == "Tablut" ? Serialize::LoadBoard(kMaps + "/tablut.json", false) : nullptr;
    };
    EXPECT_EQ(StartBoard(record, "", catalogue)->width, 9);
    // Read before the next call, which may ask the catalogue again.
    EXPECT_EQ(asked, 1);
    // The nullptr for an unknown name has to become a RecordError instead of reaching the caller
    // as a board.
    EXPECT_THROW(StartBoard(Parse("[Map \"Brandubh\"]\n"), "", catalogue), RecordError);
}
