#pragma once

#include <string>

// Where the game finds its assets when no option or environment variable says: beside an
// installed binary (<prefix>/share/tafl/assets), else the source tree it was built from.
std::string DefaultAssetsDir();
// The per-user data folder: $XDG_DATA_HOME/tafl, else ~/.local/share/tafl.
std::string DefaultDataDir();
