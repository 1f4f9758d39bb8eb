/*
 * Loads each map named in list.txt and holds it against a row of kTable, found by the name inside
 * the map and not by its file name. A map must be stored exactly as the writer would write it, so
 * load and save give back the same bytes. One pass over its tiles then counts pieces and fixtures
 * and checks where they stand. The names met are collected so that the end can tell whether a row
 * had no map.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "boards/serialize.h"

using namespace Tafl;

namespace {

// Ends in a slash because file names are appended directly.
const std::string kMaps = std::string(TAFL_SOURCE_DIR) + "/assets/maps/";

// Binary mode keeps line endings as stored, which the byte comparison and the search for '\r'
// depend on. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Expected {
    // The size is both width and height. The king is counted apart from the defenders: Brandubh's
    // 8 and 4 make 13 pieces with him.
    int size, attackers, defenders;
    std::string theme;
    Rules rules;
};

// Takes five flags and fixes the second field of Rules to false, as no map in the table uses it.
Rules R(bool enclosure, bool shield_wall, bool fort, bool throne, bool exits) {
    return Rules{enclosure, false, shield_wall, fort, throne, exits};
}

const std::map<std::string, Expected> kTable = {
    {"Brandubh", {7, 8, 4, "Meadow", R(false, false, false, true, true)}},
    {"Ard Ri", {7, 16, 8, "Grass", R(true, false, false, true, false)}},
    {"Tablut", {9, 16, 8, "Ice", R(true, false, false, true, false)}},
    {"Copenhagen", {11, 24, 12, "Wood", R(true, true, true, true, true)}},
    {"Fetlar", {11, 24, 12, "Random", R(true, false, false, true, true)}},
    {"Tawlbwrdd", {11, 24, 12, "Grass", R(false, false, false, true, false)}},
    {"Gokstad", {13, 32, 16, "Wood", R(true, true, true, true, true)}},
    {"Coppergate", {15, 40, 20, "Meadow", R(true, false, false, true, true)}},
    {"Alea Evangelii", {19, 48, 24, "Ice", R(true, false, false, true, true)}},
};

}  // namespace

TEST(BoardsBuiltinMaps, MatchTheirTable) {
    const std::string list = ReadFile(kMaps + "list.txt");
    // With CR LF endings std::getline would leave a '\r' on each name, and the path built from it
    // would not match the file.
    ASSERT_EQ(list.find('\r'), std::string::npos) << "line feeds only";
    std::istringstream lines(list);
    std::string line;
    std::set<std::string> seen;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        const std::string text = ReadFile(kMaps + line);
        const BoardPtr b = Serialize::JsonToBoard(text);
        SCOPED_TRACE(b->name);
        EXPECT_EQ(Serialize::BoardToJson(*b), text) << "stored in the exact text form";
        // Fatal on failure, because at() throws for a name without a row.
        ASSERT_TRUE(kTable.contains(b->name));
        const Expected& e = kTable.at(b->name);
        seen.insert(b->name);
        EXPECT_EQ(b->width, e.size);
        EXPECT_EQ(b->height, e.size);
        EXPECT_EQ(b->rules, e.rules);
        int attackers = 0, defenders = 0, kings = 0, exits = 0, thrones = 0;
        for (const TilePtr& t : b->tiles) {
            EXPECT_EQ(t->type, e.theme);
            if (t->piece) {
                EXPECT_TRUE(t->piece->can_capture);
                if (t->piece->IsKing()) {
                    ++kings;
                    EXPECT_EQ(t->piece->team, 1);
                    // Sizes in the table are odd, so integer division gives the middle square: 7 /
                    // 2 = 3, the king on (3, 3).
                    EXPECT_EQ(t->x, e.size / 2);
                    EXPECT_EQ(t->y, e.size / 2);
                } else {
                    // Kings took the other branch, so the defenders' count leaves them out.
                    ++(t->piece->team == 0 ? attackers : defenders);
                }
            }
            if (t->obj) {
                const bool corner =
                    (t->x == 0 || t->x == e.size - 1) && (t->y == 0 || t->y == e.size - 1);
                if (t->obj->type == "Exit") {
                    ++exits;
                    EXPECT_TRUE(corner);
                } else {
                    // Whatever is not an Exit ends up here and must be a KingsThrone, so a fixture
                    // of an unknown type fails too.
                    ++thrones;
                    EXPECT_EQ(t->obj->type, "KingsThrone");
                    EXPECT_EQ(t->x, e.size / 2);
                }
            }
        }
        EXPECT_EQ(attackers, e.attackers);
        EXPECT_EQ(defenders, e.defenders);
        EXPECT_EQ(kings, 1);
        // Fixtures follow the flags both ways: four exits with corner_exit set and none without
        // it.
        EXPECT_EQ(exits, e.rules.corner_exit ? 4 : 0);
        EXPECT_EQ(thrones, e.rules.kings_throne ? 1 : 0);
    }
    // Each name in the set has a row, so equal sizes mean that every row was met. A map listed
    // twice counts once.
    EXPECT_EQ(seen.size(), kTable.size());
}
