/*
 * Tests how a board argument is resolved, either to a file or to a built-in map by name. The
 * fixture writes its own small maps folder, with a list that names two good maps, a damaged one
 * and a missing one. BuiltInMaps reads that list, and FindBoardSource uses it when the argument is
 * not a file. The names come from inside the map files, so "Small Hall" leads to small.json.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "boards/map_lookup.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class MapLookup : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = tafl_test::ScratchDir("tafl_map_lookup");
        // Makes the scratch folder and the maps folder inside it in one go, before Write puts
        // files there.
        fs::create_directories(dir_ / "maps");
        // A list written on Windows, a damaged map and one the list names but nobody made.
        Write("maps/list.txt", "small.json\r\n\r\nbroken.json\nmissing.json\nsea.json\n");
        Write("maps/small.json", Board("Small Hall"));
        Write("maps/broken.json", "{\"name\":\"Broken\",\"width\":");
        Write("maps/sea.json", Board("Sea"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A single tile is the least a board may have. The name is pasted in unescaped, so it must not
    // contain quotes or backslashes.
    static std::string Board(const std::string& name) {
        return R"({"name":")" + name +
               R"(","width":1,"height":1,"tiles":[{"type":"Grass","x":0,"y":0}],"rules":{}})";
    }
    void Write(const std::string& file, const std::string& text) const {
        // Binary mode writes the CR LF pairs of the list as given on each platform, and the
        // temporary stream closes the file at once.
        std::ofstream(dir_ / file, std::ios::binary) << text;
    }
    std::string Maps() const { return (dir_ / "maps").string(); }

    fs::path dir_;
};

}  // namespace

TEST_F(MapLookup, TheListGivesItsReadableMapsInOrder) {
    const std::vector<BuiltInMap> maps = BuiltInMaps(Maps());
    // Of the four names listed, the damaged and the missing map are passed over without an error,
    // and the blank line counts for nothing.
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].name, "Small Hall");
    EXPECT_EQ(maps[0].path, (dir_ / "maps" / "small.json").string());
    EXPECT_EQ(maps[1].name, "Sea");
    EXPECT_TRUE(BuiltInMaps((dir_ / "nowhere").string()).empty());
}

TEST_F(MapLookup, NamesMatchInAnyCaseAndAFileWins) {
    // This file lies in the scratch folder, outside maps and the working directory. "sEa"
    // therefore still finds the built-in map, while the full path finds the file.
    Write("Sea", Board("A file"));
    // A path to a file counts as a file even when it points into the maps folder, which the last
    // case shows with sea.json.
    const struct {
        std::string arg;
        std::string path;
        bool built_in;
    } cases[] = {
        {"small hall", (dir_ / "maps" / "small.json").string(), true},
        {"SMALL HALL", (dir_ / "maps" / "small.json").string(), true},
        {"sEa", (dir_ / "maps" / "sea.json").string(), true},
        {(dir_ / "Sea").string(), (dir_ / "Sea").string(), false},
        {(dir_ / "maps" / "sea.json").string(), (dir_ / "maps" / "sea.json").string(), false},
    };
    for (const auto& c : cases) {
        const BoardSource source = FindBoardSource(c.arg, Maps());
        EXPECT_EQ(source.path, c.path) << c.arg;
        EXPECT_EQ(source.built_in, c.built_in) << c.arg;
    }
}

TEST_F(MapLookup, WhatNamesNothingSaysSoWithTheNames) {
    // "Broken" is the name inside the unreadable map, so it is neither found nor offered. "small"
    // is merely the start of a name, and a partial match is not enough. A folder exists but holds
    // no board, so it gets a message of its own.
    const struct {
        std::string arg;
        std::string message;
    } cases[] = {
        {"Broken",
         "no board file or built-in map named \"Broken\" (built-in maps: Small Hall, Sea)"},
        {"small", "no board file or built-in map named \"small\" (built-in maps: Small Hall, Sea)"},
        {"", "no board file or built-in map named \"\" (built-in maps: Small Hall, Sea)"},
        {dir_.string(), dir_.string() + " is not a board file but a folder"},
    };
    for (const auto& c : cases) {
        try {
            FindBoardSource(c.arg, Maps());
            ADD_FAILURE() << c.arg << " was found";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
