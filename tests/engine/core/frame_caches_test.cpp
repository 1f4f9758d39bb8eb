// The frame loop keeps world matrices, activity, layer indices, buffers and last frame's draw
// order from one frame to the next. These tests change the scene between frames in every way
// that may leave something kept out of date, and compare with values worked out afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/overlay_layer.h"
#include "engine/core/renderable.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/platform/headless/headless_driver.h"

namespace engine {
namespace {

// 30 x 20 pixels at 40 per unit make a sprite of 0.75 x 0.5 units. The pivot is off centre, so the
// four corners lie at unequal distances from the origin and a wrong turn or scale cannot hide in
// symmetry.
std::shared_ptr<Sprite> TestSprite() {
    auto texture = std::make_shared<Texture>(30, 20);
    texture->Fill(Color::White());
    return Sprite::Create(texture, {0, 0, 30, 20}, {0.25f, 0.6f}, 40);
}

Affine2 LocalOf(const Transform& t) {
    return Affine2::FromTrs(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
}

// The world matrix from the local values alone, as the frame loop always worked it out.
Affine2 FreshWorld(const Transform& t) {
    Affine2 m = LocalOf(t);
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
        // Each ancestor goes on the left: for D this gives G * (P * (C * D)). Float products
        // depend on the grouping and the results are compared bit for bit, so the grouping is part
        // of what is expected.
        m = LocalOf(*p) * m;
    }
    return m;
}

// Active means that the object and each of its ancestors are switched on and alive; one that is
// off or destroyed anywhere up the chain is enough for false.
bool FreshActive(const GameObject& object) {
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        if (!t->GetGameObject().ActiveSelf() || !t->GetGameObject().IsAlive()) {
            return false;
        }
    }
    return true;
}

// Comparing bits is stricter than ==: it tells 0 from -0, and a NaN matches a NaN of the same
// bits. A kept value that differs from the fresh one in its last bit already fails.
std::array<uint32_t, 8> Bits(const Affine2& m) {
    return {std::bit_cast<uint32_t>(m.a),       std::bit_cast<uint32_t>(m.b),
            std::bit_cast<uint32_t>(m.c),       std::bit_cast<uint32_t>(m.d),
            std::bit_cast<uint32_t>(m.tx),      std::bit_cast<uint32_t>(m.ty),
            std::bit_cast<uint32_t>(m.z_scale), std::bit_cast<uint32_t>(m.tz)};
}

std::array<uint32_t, 2> Bits(Vec2 v) {
    return {std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y)};
}

// G > P > C > D, P > S, and a second root R; every object draws a sprite of its own colour.
class EngineFrameCaches : public testing::Test {
  protected:
    // Colours double as identities: the red part is 1/8 for G, 2/8 for P and so on to 6/8 for R,
    // all exact in float, so ExpectDrawnFresh can find an object's item by its colour. The refs
    // keep the order of creation, which gives S index 4 and R index 5.
    GameObject& Make(const char* name, GameObject* parent, Vec3 position, float degrees,
                     Vec3 scale) {
        GameObject& o = driver.GetScene().CreateObject(name, parent);
        o.GetTransform().SetLocalPosition(position);
        o.GetTransform().SetLocalRotation(degrees);
        o.GetTransform().SetLocalScale(scale);
        auto& renderer = o.AddComponent<SpriteRenderer>();
        renderer.sprite = sprite;
        renderer.color = {static_cast<float>(objects.size() + 1) / 8, 0.5f, 0.25f, 1};
        objects.emplace_back(o);
        return o;
    }

    void SetUp() override {
        // Parents must exist before their children. Turned objects under unequal scales, such as
        // P's (1, 0.5), give sheared matrices, so a product taken in the wrong order shows.
        g = &Make("G", nullptr, {1, 2, 0}, 30, {2, 2, 1});
        p = &Make("P", g, {0.5f, -1, 0.25f}, -15, {1, 0.5f, 1});
        c = &Make("C", p, {0.3f, 0.7f, 0}, 10, {1, 1, 1});
        d = &Make("D", c, {1, 0, -0.5f}, 0, {0.75f, 0.75f, 1});
        s = &Make("S", p, {-0.4f, 0.2f, 0}, 5, {1, 1, 1});
        r = &Make("R", nullptr, {0.0f, 1, 0}, 45, {1, 1, 1});
    }

    // What every live object reports now, against values worked out afresh.
    void ExpectFresh(const std::string& when) {
        for (const Ref<GameObject>& ref : objects) {
            // A ref tests false once its object is gone, while the raw pointers g to r do not
            // tell, so the checks go through the refs.
            if (!ref) {
                continue;
            }
            const GameObject& o = *ref;
            EXPECT_EQ(Bits(o.GetTransform().LocalToWorld()), Bits(FreshWorld(o.GetTransform())))
                << o.Name() << " " << when;
            EXPECT_EQ(o.ActiveInHierarchy(), FreshActive(o)) << o.Name() << " " << when;
        }
    }

    // The frame drew exactly the enabled renderers of active objects, each at its fresh corners.
    void ExpectDrawnFresh(const std::string& when) {
        // Reads the last presented frame, so a Step has to come between a change and this check.
        const std::vector<DrawItem>& world = driver.GetPlatform().LastPresented().world;
        size_t expected = 0;
        for (const Ref<GameObject>& ref : objects) {
            if (!ref) {
                continue;
            }
            const auto* renderer = ref->GetComponent<SpriteRenderer>();
            const bool drawn = FreshActive(*ref) && renderer->Enabled();
            auto item = std::find_if(world.begin(), world.end(),
                                     [&](const DrawItem& i) { return i.color == renderer->color; });
            ASSERT_EQ(item != world.end(), drawn) << ref->Name() << " " << when;
            if (!drawn) {
                continue;
            }
            ++expected;
            const Affine2 m = FreshWorld(ref->GetTransform());
            Vec2 local[4];
            sprite->LocalCorners(local);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(Bits(item->corners[i]), Bits(m.Apply(local[i])))
                    << ref->Name() << " corner " << i << " " << when;
            }
        }
        // The loop shows that the expected items are there; the count then rules out extras, such
        // as an item drawn twice or one left from a destroyed object.
        EXPECT_EQ(world.size(), expected) << when;
    }

    HeadlessDriver driver;
    std::shared_ptr<Sprite> sprite = TestSprite();
    std::vector<Ref<GameObject>> objects;
    GameObject *g = nullptr, *p = nullptr, *c = nullptr, *d = nullptr, *s = nullptr, *r = nullptr;
};

// The steps build on each other: each starts from the scene that the one before left, so moving or
// removing a step changes what the later ones test. A change is checked at once, again after a
// frame, and then in the drawn items.
TEST_F(EngineFrameCaches, WorldMatricesAndActivityFollowEveryChange) {
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    Scene& scene = driver.GetScene();
    const std::vector<Step> steps = {
        {"nothing changed", [] {}},
        {"parent moved",
         [&] {
             p->GetTransform().SetLocalPosition({0.75f, -1.5f, 0.5f});
         }},
        {"grandparent turned", [&] { g->GetTransform().Rotate(17); }},
        {"grandparent scaled",
         [&] {
             g->GetTransform().SetLocalScale({1.5f, 3, 1});
         }},
        {"grandparent turned outright", [&] { g->GetTransform().SetLocalRotation(-40); }},
        {"child placed in the world",
         [&] {
             // The world position has to end up as local values under P and G; the check
             // multiplies those back up and compares the result with the reported matrix.
             c->GetTransform().SetPosition({4, -2, 1});
         }},
        {"child turned in the world", [&] { c->GetTransform().SetRotation(80); }},
        {"parent moved by a world delta",
         [&] {
             p->GetTransform().Translate({0.25f, 0.5f, 0});
         }},
        {"child under the other root, world kept",
         [&] { c->GetTransform().SetParent(&r->GetTransform()); }},
        {"child back under the parent, local kept",
         [&] { c->GetTransform().SetParent(&p->GetTransform(), false); }},
        {"child made a root", [&] { c->GetTransform().SetParent(nullptr); }},
        {"root child under the parent, local kept",
         [&] { c->GetTransform().SetParent(&p->GetTransform(), false); }},
        {"grandchild asked before its elders, then the grandparent moved",
         [&] {
             g->GetTransform().Translate({0.5f, 0, 0});
             (void)d->GetTransform().LocalToWorld();
             // D has just been asked, so its matrix may be kept as of the first move. This second
             // move has to make it stale again, although C and P in between were not asked
             // directly.
             g->GetTransform().Translate({0, 0.5f, 0});
         }},
        {"zero turned into minus zero",
         [&] {
             // -0 == 0 holds, so a setter that skips equal values would miss this change; the bit
             // comparison sees it in R's tx.
             r->GetTransform().SetLocalPosition({-0.0f, 1, 0});
             EXPECT_TRUE(std::signbit(r->GetTransform().LocalPosition().x));
         }},
        {"grandparent deactivated", [&] { g->SetActive(false); }},
        {"sibling out from under the inactive grandparent",
         [&] { s->GetTransform().SetParent(&r->GetTransform()); }},
        {"child out from under the inactive grandparent, made a root",
         [&] { c->GetTransform().SetParent(nullptr); }},
        {"root child under the inactive grandparent",
         [&] { c->GetTransform().SetParent(&g->GetTransform()); }},
        {"child under the inactive parent again, local kept",
         [&] { c->GetTransform().SetParent(&p->GetTransform(), false); }},
        {"inactive subtree moved",
         [&] {
             // Nothing in P's subtree is drawn now, yet its matrices still have to be right when
             // asked.
             p->GetTransform().SetLocalPosition({2, 2, 0});
         }},
        {"grandparent active, parent inactive",
         [&] {
             g->SetActive(true);
             p->SetActive(false);
         }},
        {"parent active, child's renderer off",
         [&] {
             p->SetActive(true);
             // Switching off a renderer does not pass down: D, still C's child, has to be drawn
             // while C is not.
             c->GetComponent<SpriteRenderer>()->SetEnabled(false);
         }},
        {"grandchild under the grandparent, world kept",
         [&] { d->GetTransform().SetParent(&g->GetTransform()); }},
        {"parent destroyed at once",
         [&] {
             // C goes with P. D and S were moved out in earlier steps, to G and R, so they stay.
             scene.DestroyImmediate(*p);
             // Its memory stays until the end of the frame; it counts as inactive.
             EXPECT_FALSE(p->ActiveInHierarchy());
             EXPECT_FALSE(c->ActiveInHierarchy());
         }},
        {"grandparent moved after the loss",
         [&] {
             // D is the one child G has left, and it must follow the move although its sibling P
             // has just been lost.
             g->GetTransform().Translate({-1, 0, 0});
         }},
        {"root destroyed at once",
         [&] {
             // D goes with G; only R and S are left, until the last step takes both.
             scene.DestroyImmediate(*g);
             EXPECT_FALSE(g->ActiveInHierarchy());
             EXPECT_FALSE(d->ActiveInHierarchy());
         }},
        {"other root destroyed at the end of the frame", [&] { scene.Destroy(*r); }},
    };
    // The first frame fills what is kept, so that the steps have something to make stale.
    driver.Step();
    ExpectDrawnFresh("first frame");
    for (const Step& step : steps) {
        step.change();
        ExpectFresh(step.name);
        driver.Step();
        ExpectFresh(std::string(step.name) + ", after a frame");
        driver.Step();  // objects destroyed at the end of the first are gone from the second
        ExpectDrawnFresh(step.name);
    }
    EXPECT_FALSE(objects[5]);  // R went at the end of its frame, S with it
    EXPECT_FALSE(objects[4]);
}

// first is made before second, so it leads on a tie. The rows build on each other: each changes
// names, an order or the layer list, and its flag tells whether first is then drawn before second.
TEST_F(EngineFrameCaches, RenderersFollowTheirLayerNamesAndTheLayers) {
    struct Row {
        const char* name;
        std::function<void(SpriteRenderer&, SpriteRenderer&)> change;
        bool first_drawn_first;
    };
    Scene& scene = driver.GetScene();
    for (const Ref<GameObject>& o : objects) {
        // With the fixture's six sprites off, the frame holds just the two made below.
        o->SetActive(false);
    }
    auto& first = scene.CreateObject("first").AddComponent<SpriteRenderer>();
    auto& second = scene.CreateObject("second").AddComponent<SpriteRenderer>();
    first.sprite = second.sprite = sprite;
    first.color = {1, 0, 0, 1};
    second.color = {0, 1, 0, 1};
    // The row that writes "Fron" over "Back" keeps the length and changes only the characters, so
    // comparing lengths is not enough to notice it. No layer has that name, so first falls to
    // Default, behind second's "Front", and is drawn first.
    const std::vector<Row> rows = {
        {"same layer: made first, drawn first", [](auto&, auto&) {}, true},
        {"first on a later layer",
         [&](SpriteRenderer& a, SpriteRenderer& b) {
             scene.Layers().SetOrder({"Back", "Front"});
             a.sorting_layer = "Front";
             b.sorting_layer = "Back";
         },
         false},
        {"layers swapped",
         [&](auto&, auto&) {
             // No renderer's name changes here, only the list, so an index kept for a name has to
             // be looked up anew.
             scene.Layers().SetOrder({"Front", "Back"});
         },
         true},
        {"names swapped",
         [](SpriteRenderer& a, SpriteRenderer& b) {
             a.sorting_layer = "Back";
             b.sorting_layer = "Front";
         },
         false},
        {"a name of the same length", [](SpriteRenderer& a, auto&) { a.sorting_layer = "Fron"; },
         true},
        {"unknown name draws on Default, at the back",
         [](SpriteRenderer& a, SpriteRenderer& b) {
             a.sorting_layer = "Front";
             b.sorting_layer = "Nowhere";
         },
         false},
        {"Default moved to the front",
         [&](auto&, auto&) {
             scene.Layers().SetOrder({"Front", "Default"});
         },
         true},
        {"layers assigned whole, from layers changed as often as the scene's",
         [&](auto&, auto&) {
             // The rows above called SetOrder on the scene's layers three times. Three calls here
             // give the same count of changes, so a count alone would not reveal the new order.
             // second has an unknown name and falls to Default, now at the back.
             SortingLayers other;
             other.SetOrder({"A"});
             other.SetOrder({"B"});
             other.SetOrder({"Default", "Front"});
             scene.Layers() = other;
         },
         false},
        {"same layer again", [](SpriteRenderer& a, auto&) { a.sorting_layer = "Default"; }, true},
        {"order breaks the tie", [](SpriteRenderer& a, auto&) { a.sorting_order = 1; }, false},
    };
    for (const Row& row : rows) {
        driver.Step();  // the indices of the last layers and names are kept
        row.change(first, second);
        driver.Step();
        const std::vector<DrawItem>& world = driver.GetPlatform().LastPresented().world;
        ASSERT_EQ(world.size(), 2u) << row.name;
        EXPECT_EQ(world[0].color, row.first_drawn_first ? first.color : second.color) << row.name;
    }
}

// A renderable that asks for a draw list while its own items are being collected.
class NestingRenderable : public Component, public Renderable {
  public:
    mutable DrawList nested;

    void CollectDrawItems(std::vector<SortedDrawItem>& out,
                          const SortingLayers& /*layers*/) const override {
        // BuildDrawList collects from this object again; the flag stops that second round from
        // asking once more. The inner call still adds its item below, so the nested list is
        // complete.
        if (!asking_) {
            asking_ = true;
            nested = Engine::Active().BuildDrawList(nullptr, false);
            asking_ = false;
        }
        // The item is added after the nested build, when the caller's out already holds earlier
        // sprites that the build must not disturb.
        SortedDrawItem& s = out.emplace_back();
        s.item.color = {0.5f, 0.5f, 0.5f, 1};
        s.order = -1;
    }

  protected:
    // The place in the registry follows the moment of enabling, which the test uses to put this
    // object between sprites.
    void OnEnable() override { GetScene().Renderables().Add(this); }
    void OnDisable() override { GetScene().Renderables().Remove(this); }

  private:
    mutable bool asking_ = false;
};

// An overlay that asks for the world's draw list while the frame draws the overlays.
class NestingOverlay : public Component, public OverlayLayer {
  public:
    DrawList nested;

    int OverlayOrder() const override { return 0; }
    void HandleInput(InputState&, Vec2i) override {}
    void DrawOverlay(std::vector<DrawItem>& out, Vec2i) override {
        // There is no guard here: this list has to be built without overlays, as the test checks,
        // or DrawOverlay would enter itself.
        nested = Engine::Active().BuildDrawList(nullptr, false);
        out.emplace_back().color = {0, 0, 1, 1};
    }

  protected:
    void OnEnable() override { GetScene().Overlays().Add(this); }
    void OnDisable() override { GetScene().Overlays().Remove(this); }
};

void ExpectSameItems(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b,
                     const char* what) {
    // ASSERT leaves this function on a size mismatch, so the loop never indexes past the shorter
    // list.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].color, b[i].color) << what << " " << i;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Bits(a[i].corners[k]), Bits(b[i].corners[k])) << what << " " << i;
        }
    }
}

TEST_F(EngineFrameCaches, DrawListsAskedForWhileDrawingLeaveTheFramesListWhole) {
    Scene& scene = driver.GetScene();
    // Enabled after six sprites and before one more: items are already collected when it asks.
    const auto& renderable = scene.CreateObject("nesting").AddComponent<NestingRenderable>();
    const auto& overlay = scene.CreateObject("overlay").AddComponent<NestingOverlay>();
    scene.CreateObject("after").AddComponent<SpriteRenderer>().sprite = sprite;
    // More than one frame, since the later ones run with whatever buffers and order the frame
    // before left behind.
    for (int frame = 0; frame < 3; ++frame) {
        driver.Step();
        const DrawList& drawn = driver.GetPlatform().LastPresented();
        ASSERT_EQ(drawn.world.size(), objects.size() + 2);
        EXPECT_EQ(drawn.world[0].color, Color(0.5f, 0.5f, 0.5f, 1));  // order -1
        ExpectSameItems(renderable.nested.world, drawn.world, "asked while collecting");
        ExpectSameItems(overlay.nested.world, drawn.world, "asked while drawing the overlay");
        ASSERT_EQ(drawn.overlay.size(), 1u);
        EXPECT_TRUE(overlay.nested.overlay.empty());
    }
}

// Many ties, keys changed a few at a time, renderers going and coming back: every frame's
// order is the one sorting the registry's renderers afresh gives.
TEST_F(EngineFrameCaches, DrawOrderStaysExactAsKeysChangeBetweenFrames) {
    Scene& scene = driver.GetScene();
    for (const Ref<GameObject>& o : objects) {
        o->SetActive(false);
    }
    scene.Layers().SetOrder({"Back", "Default", "Front"});
    const char* const layers[] = {"Back", "Default", "Front"};
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 60; ++i) {
        auto& sr = scene.CreateObject("s" + std::to_string(i)).AddComponent<SpriteRenderer>();
        sr.sprite = sprite;
        // i / 64 is exact in float, so each colour names one sprite. The remainders by 3, 4 and 5
        // below give the 60 sprites 60 different keys at first, since 3 * 4 * 5 = 60; ties come
        // with the changes.
        sr.color = {static_cast<float>(i) / 64, 0, 0, 1};
        sr.sorting_layer = layers[i % 3];
        sr.sorting_order = i % 4;
        sr.GetTransform().SetLocalPosition({0, 0, static_cast<float>(i % 5)});
        renderers.push_back(&sr);
    }
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        // The fixed seed makes the same changes in every run, and unsigned overflow wraps by
        // definition. The upper bits are used because the low ones of such a generator repeat
        // quickly. The first call yields 54236, and 54236 % 4 = 0, so frame 0 changes nothing.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int frame = 0; frame < 80; ++frame) {
        // Mostly 0 to 3 changes, so last frame's order is nearly right; frames 9, 19 and so on
        // make 30 and upset it thoroughly.
        const uint32_t changes = frame % 10 == 9 ? 30 : next(4);
        for (uint32_t k = 0; k < changes; ++k) {
            SpriteRenderer& sr = *renderers[next(60)];
            switch (next(4)) {
                case 0:
                    sr.sorting_order = static_cast<int>(next(4));
                    break;
                case 1:
                    sr.sorting_layer = layers[next(3)];
                    break;
                case 2:
                    sr.GetTransform().SetLocalPosition({0, 0, static_cast<float>(next(5))});
                    break;
                default:
                    // Off, or back on at the end of the registry.
                    sr.SetEnabled(!sr.Enabled());
                    break;
            }
        }
        driver.Step();
        struct Expected {
            int layer, order;
            float depth;
            Color color;
        };
        std::vector<Expected> expected;
        // Items come in registry order, which the stable sort keeps on ties. The cast cannot give
        // null, as the renderables in this scene are all SpriteRenderers.
        for (const Renderable* item : scene.Renderables().Items()) {
            const auto* sr = dynamic_cast<const SpriteRenderer*>(item);
            expected.push_back({scene.Layers().IndexOf(sr->sorting_layer), sr->sorting_order,
                                sr->GetTransform().Position().z, sr->color});
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Expected& a, const Expected& b) {
                             if (a.layer != b.layer)
                                 return a.layer < b.layer;
                             if (a.order != b.order)
                                 return a.order < b.order;
                             // The larger z is drawn first, so sprites with a smaller one cover
                             // it.
                             return a.depth > b.depth;
                         });
        const std::vector<DrawItem>& world = driver.GetPlatform().LastPresented().world;
        ASSERT_EQ(world.size(), expected.size()) << "frame " << frame;
        for (size_t i = 0; i < world.size(); ++i) {
            ASSERT_EQ(world[i].color, expected[i].color) << "frame " << frame << " item " << i;
        }
    }
    // A NaN depth leaves no total order; everything is still drawn.
    renderers[7]->GetTransform().SetLocalPosition({0, 0, std::numeric_limits<float>::quiet_NaN()});
    // NaN compares false both ways, which breaks the ordering a sort relies on, so only the number
    // of items is checked. The second frame starts from the order that the first one left with the
    // NaN in it.
    driver.Step();
    driver.Step();
    EXPECT_EQ(driver.GetPlatform().LastPresented().world.size(),
              scene.Renderables().Items().size());
}

// Notes its Start and Update calls; may wake another object in its Update.
class Starter : public Component {
  public:
    Starter(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    GameObject* wakes = nullptr;

  protected:
    void Start() override { journal_.push_back(name_ + ".Start"); }
    void Update() override {
        journal_.push_back(name_ + ".Update");
        if (wakes != nullptr) {
            wakes->SetActive(true);
            // Cleared so that the wake-up happens in one frame only.
            wakes = nullptr;
        }
    }

  private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// Only components not started yet are visited for Start: each starts once, in creation order,
// in whichever frame it first may run, however long it waited.
TEST(EngineStartPending, EachComponentStartsOnceWhenItFirstMayRun) {
    using Journal = std::vector<std::string>;
    // Declared before the driver, so it is destroyed after the components that hold a reference to
    // it.
    Journal journal;
    HeadlessDriver driver;
    Scene& scene = driver.GetScene();
    auto add = [&](const char* name) -> GameObject& {
        GameObject& o = scene.CreateObject(name);
        o.AddComponent<Starter>(journal, name);
        return o;
    };
    add("a");
    GameObject& waker = add("waker");
    GameObject& woken = add("woken");  // after the waker: woken within the Update pass
    GameObject& late = add("late");    // inactive for a while
    GameObject& off = add("off");      // its component disabled for a while
    GameObject& gone = add("gone");    // destroyed before it could start
    woken.SetActive(false);
    late.SetActive(false);
    off.GetComponent<Starter>()->SetEnabled(false);
    // gone was still waiting for its Start; none of the journals below may name it.
    scene.DestroyImmediate(gone);

    driver.Step();
    EXPECT_EQ(journal, (Journal{"a.Start", "waker.Start", "a.Update", "waker.Update"}));
    journal.clear();
    waker.GetComponent<Starter>()->wakes = &woken;
    driver.Step();
    // woken became active in the middle of the Update pass. Its place comes after waker, so it
    // still runs in this frame, with its Start directly before its Update.
    EXPECT_EQ(journal, (Journal{"a.Update", "waker.Update", "woken.Start", "woken.Update"}));
    journal.clear();
    driver.Step(3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "woken.Start"), 0);
    journal.clear();
    // off is enabled before late is activated, yet late starts first: creation order decides, not
    // the order of waking.
    off.GetComponent<Starter>()->SetEnabled(true);
    late.SetActive(true);
    driver.Step();
    EXPECT_EQ(journal, (Journal{"late.Start", "off.Start", "a.Update", "waker.Update",
                                "woken.Update", "late.Update", "off.Update"}));
    journal.clear();
    driver.Step();
    EXPECT_EQ(journal,
              (Journal{"a.Update", "waker.Update", "woken.Update", "late.Update", "off.Update"}));
}

}  // namespace
}  // namespace engine
