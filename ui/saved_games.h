#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Label;
}
class ReplayScreen;

// The game records in the data folder's games/, newest first, a page at a time: each entry
// names the record and what it says of the match (the map, who won), or why it cannot be read.
// A tap on an entry opens it in the replay screen and closes this panel; a record the replay
// refuses is named with the reason here. Sits on the panel's own object: every time it is
// shown it looks at the folder again.
class SavedGames : public engine::Component {
  public:
    struct Entry {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Label> name;
        engine::Ref<engine::Label> detail;
    };

    // Set in the scene.
    std::vector<Entry> entries;
    engine::Ref<engine::Label> status;
    engine::Ref<ReplayScreen> replay;
    // The page turners, shown only when there is more than one page.
    engine::Ref<engine::GameObject> previous;
    engine::Ref<engine::GameObject> next;
    // The records' folder and the built-in maps' folder; taken from the match controller's
    // data folder and the assets when empty.
    std::string folder;
    std::string maps_dir;

    // The record files found by the last look, newest first.
    const std::vector<std::string>& Files() const { return files_; }
    int FirstShown() const { return first_; }
    void Refresh();
    void Page(int delta);
    void Pick(int entry);
    void Close();

  protected:
    void OnEnable() override { Refresh(); }
    // Escape closes the panel.
    void Update() override;

  private:
    void ShowPage();

    std::vector<std::string> files_;
    int first_ = 0;
};
