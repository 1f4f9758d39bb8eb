#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "scene/ui_art/ui_sprites.h"

namespace engine {
class GameObject;
class Image;
class Label;
class Selectable;
struct Sprite;
}  // namespace engine

// Hides its object whenever online play is off: the online controls must not be reachable
// without an online session.
class OnlineOnly : public engine::Component {
  protected:
    void Start() override { Apply(); }
    void Update() override { Apply(); }

  private:
    void Apply();
};

// The rules panel's pages: a title, a body and "n / N", turned by two buttons. Back on the
// first page and Next on the last can not be pressed and are drawn dimmed.
class RulesPager : public engine::Component {
  public:
    engine::Ref<engine::Label> title;
    engine::Ref<engine::Label> body;
    engine::Ref<engine::Label> page_number;
    engine::Ref<engine::Selectable> previous;
    engine::Ref<engine::Selectable> next;

    void ShowPage(int index);
    void Next() { ShowPage(page_ + 1); }
    void Previous() { ShowPage(page_ - 1); }
    int Page() const { return page_; }

  protected:
    void Start() override { ShowPage(page_); }

  private:
    int page_ = 0;
};

// A row of buttons of which one is chosen: the chosen one is drawn in gold. With `chosen_by`
// set, the row shows what it says, whoever changed it.
class ChoiceRow : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Image>> buttons;
    std::vector<std::shared_ptr<engine::Sprite>> normal;
    std::vector<std::shared_ptr<engine::Sprite>> chosen;
    std::function<int()> chosen_by;

    void Choose(int index);
    int Chosen() const { return chosen_; }

  protected:
    void Update() override {
        if (chosen_by && chosen_by() != chosen_) {
            Choose(chosen_by());
        }
    }

  private:
    int chosen_ = 0;
};

// Draws the set-up screen's page tabs as the page that is shown.
class PageTabs : public engine::Component {
  public:
    engine::Ref<engine::GameObject> first_page;
    std::array<engine::Ref<engine::Image>, 2> tabs;
    std::array<std::shared_ptr<engine::Sprite>, 2> normal;
    std::array<std::shared_ptr<engine::Sprite>, 2> active;

  protected:
    void Update() override;
};

// Greys out the captions of the rule toggles while they cannot be changed.
class RuleRowShade : public engine::Component {
  public:
    struct Row {
        engine::Ref<engine::Component> toggle;  // an engine::Toggle
        engine::Ref<engine::Label> caption;
        engine::Ref<engine::Label> detail;
    };
    std::vector<Row> rows;

  protected:
    void Update() override;
};

// The result card folds into a strip so the final board can be looked at; the strip repeats
// the winner line. Every result opens unfolded.
class ResultFold : public engine::Component {
  public:
    engine::Ref<engine::GameObject> card;
    engine::Ref<engine::GameObject> strip;
    engine::Ref<engine::Label> winner;
    engine::Ref<engine::Label> summary;

    void Fold(bool folded);

  protected:
    void OnEnable() override { Fold(false); }
};
