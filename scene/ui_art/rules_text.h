#pragma once

#include <string>
#include <vector>

// The rules panel's pages, written for a player.
struct RulesPage {
    std::string title;
    std::string body;
};

const std::vector<RulesPage>& RulesPages();

// What the hidden button on the title shows.
const std::string& SecretText();
