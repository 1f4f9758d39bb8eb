/*
 * Checks how type names become tiles, pieces and fixtures, and the exact message for a name
 * without a mapping.
 */
#include <gtest/gtest.h>

#include "boards/type_map.h"

TEST(BoardsTypeMap, MappingsAndErrors) {
    EXPECT_EQ(TypeMap::TypeToTile("", 1, 2), nullptr);
    const auto tile = TypeMap::TypeToTile("Grass", 1, 2);
    EXPECT_EQ(tile->x, 1);
    EXPECT_EQ(tile->y, 2);
    EXPECT_EQ(tile->piece, nullptr);
    EXPECT_EQ(TypeMap::TypeToPiece(""), nullptr);
    const auto king = TypeMap::TypeToPiece("King");
    // The mapping leaves a King on team 0, so the team has to come from elsewhere.
    EXPECT_EQ(king->team, 0);
    EXPECT_TRUE(king->can_capture);
    EXPECT_TRUE(TypeMap::TypeToObject("Exit")->can_capture);

    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // Lookup is case-sensitive, so "king" fails where "King" worked. An empty type gives nullptr
    // for a tile or piece but throws for an object, and its message has two spaces because the
    // empty name is printed between them.
    const Case cases[] = {
        {[] { TypeMap::TypeToTile("Wood", 0, 0); }, "Type: Wood does not have a Tafl.Tile mapping"},
        {[] { TypeMap::TypeToPiece("king"); }, "Type: king does not have a Tafl.Piece mapping"},
        {[] { TypeMap::TypeToObject(""); }, "Type:  does not have a Tafl.Object mapping"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
