/*
 * Loads scenes and templates from JSON text held in memory and checks the objects, components and
 * errors that come out. SceneTest gives the scene loader and the template loader readers over one
 * map, so a test first puts text in `files` and then names it in a load. LoadScene takes effect in
 * the next frame, so Frames() must run before the objects are looked up, while BuildFromText,
 * InstantiateTemplate and Instantiate act at once. Fields and Stat describe their members under
 * the keys the JSON uses, which lets the loader fill them.
 */
#include "kiln/core/scene.h"

#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/sceno.h"

namespace {

struct Stat {
    // Described so that it can be the element type of Fields::stats, where each object in the JSON
    // list becomes one Stat.
    static void Describe(kiln::TypeBuilder<Stat>& type) {
        type.Field<&Stat::name>("name").Field<&Stat::value>("value");
    }
    std::string name;
    int value = 0;
};

enum class Mode : std::uint8_t { Walk, Run };

/// A component with a field of every kind the format knows.
class Fields : public kiln::ScriptComponent {
public:
    // targetNameAtAwake is left out, so it is no key of the file format; Awake() is what writes
    // it.
    static void Describe(kiln::TypeBuilder<Fields>& type) {
        type.Field<&Fields::speed>("speed")
            .Field<&Fields::count>("count")
            .Field<&Fields::flag>("flag")
            .Field<&Fields::label>("label")
            .Field<&Fields::offset>("offset")
            .Field<&Fields::tint>("tint")
            .Field<&Fields::mode>("mode")
            .Field<&Fields::target>("target")
            .Field<&Fields::friendComponent>("friendComponent")
            .Field<&Fields::others>("others")
            .Field<&Fields::stats>("stats");
    }
    // Keeps what `target` pointed to at the moment of Awake. If references were set only
    // afterwards, this would stay "none", so a test can still tell the order once loading is over.
    void Awake() override { targetNameAtAwake = target ? target->Name() : "none"; }

    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    kiln::Vector3 offset{0};
    kiln::Color tint;
    Mode mode = Mode::Walk;
    kiln::Ref<kiln::Sceno> target;
    kiln::Ref<Fields> friendComponent;
    std::vector<kiln::Ref<kiln::Transform>> others;
    std::vector<Stat> stats;
    std::string targetNameAtAwake;
};

class SceneTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Must come before a scene is read: the file names its component by the string "Fields",
        // and an unknown name fails with "no component type".
        kiln::Types::Register<Fields, kiln::ScriptComponent>();
        // Looks in `files` at the time of the call, so a test can add text after SetUp. An unknown
        // name gives nullopt, which LoadScene reports by throwing. An asynchronous load reads on
        // another thread, so `files` must not change until that load is done.
        kiln::Scenes::SetReader([this](std::string_view name) -> std::optional<std::string> {
            auto found = files.find(std::string(name));
            if (found == files.end()) return std::nullopt;
            return found->second;
        });
        kiln::Scenes::SetTemplateReader([this](std::string_view name) -> std::optional<std::string> {
            auto found = files.find(std::string(name));
            if (found == files.end()) return std::nullopt;
            return found->second;
        });
    }
    std::map<std::string, std::string> files;
};

// Hero refers to Weapon, which comes later in the text, so these references can be resolved only
// once the objects of the file are known. Weapon is inactive, and its own Fields has no keys and
// so keeps the member defaults.
const char* fieldScene = R"({ "objects": [
  { "name": "Hero", "tag": "Player", "layer": "UI",
    "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0] },
    "components": [ { "type": "Fields", "speed": 2.5, "count": -4, "flag": true, "label": "名字",
                      "offset": [1, 0, 0], "tint": "#FF800080", "mode": 1,
                      "target": { "ref": "Hero/Weapon" },
                      "friendComponent": { "ref": "Hero/Weapon", "component": "Fields" },
                      "others": [ { "ref": "Hero" }, null ],
                      "stats": [ { "name": "hp", "value": 10 } ] } ],
    "children": [ { "name": "Weapon", "active": false, "components": [ { "type": "Fields" } ] } ] },
  { "name": "Canvas", "rect": { "sizeDelta": [800, 600] },
    "children": [ { "name": "Panel", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20] } } ] }
] })";

TEST_F(SceneTest, ASceneFileSetsEveryKindOfFieldBeforeAnyAwake) {
    files["Field"] = fieldScene;
    kiln::Scenes::LoadScene("Field");
    EXPECT_EQ(kiln::Sceno::Find("Hero"), nullptr) << "a load happens at the start of the next frame";
    Frames();
    kiln::Sceno* hero = kiln::Sceno::Find("/Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->tag(), "Player");
    EXPECT_EQ(hero->layer(), 5);
    EXPECT_NEAR(hero->transform().position().y, 2, 1e-6);
    const auto* fields = hero->GetComponent<Fields>();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->speed, 2.5f);
    EXPECT_EQ(fields->count, -4);
    EXPECT_TRUE(fields->flag);
    EXPECT_EQ(fields->label, "名字");
    // The digits are red, green, blue, alpha: FF is 255/255 = 1, 80 is 128/255, 00 is 0, and the
    // last 80 is an alpha of 128/255.
    EXPECT_EQ(fields->tint, (kiln::Color{1, 128 / 255.0f, 0, 128 / 255.0f}));
    EXPECT_EQ(fields->mode, Mode::Run);
    EXPECT_EQ(fields->targetNameAtAwake, "Weapon") << "references are set before Awake";
    ASSERT_TRUE(fields->friendComponent);
    EXPECT_EQ(fields->friendComponent->Name(), "Weapon");
    // The null in the list keeps its place as an empty reference, so the size is 2 and not 1.
    ASSERT_EQ(fields->others.size(), 2u);
    EXPECT_EQ(fields->others[0].Raw(), &hero->transform());
    EXPECT_FALSE(fields->others[1]);
    ASSERT_EQ(fields->stats.size(), 1u);
    EXPECT_EQ(fields->stats[0].value, 10);
    EXPECT_FALSE(fields->target->activeSelf());
    // The anchors stretch Panel over its parent, so its width is the parent's plus sizeDelta: 800
    // - 20 = 780.
    EXPECT_EQ(kiln::Sceno::Find("Panel")->rectTransform()->rect().width, 780);
}

TEST_F(SceneTest, AMalformedSceneNamesItsFileAndPlaceAndLeavesNothingBehind) {
    // Each pair is a file's text and the start of the error it must give, with a path that counts
    // from 0 down to the bad key. 3000000000 is above 2147483647, the largest 32-bit int, and must
    // be refused, not wrapped. The last text is cut short; for it only the file name is checked,
    // not the parser's wording.
    const std::pair<const char*, const char*> cases[] = {
        {R"({ "objects": [ { "name": "a", "components": [ { "type": "Fields", "speed": "fast" } ] } ] })",
         "Bad.scene: objects[0].components[0].speed: a number is expected"},
        {R"({ "objects": [ { "name": "a", "components": [ { "type": "Nope" } ] } ] })",
         "Bad.scene: objects[0].components[0].type: no component type Nope"},
        {R"({ "objects": [ { "name": "a", "children": [ { "nmae": "b" } ] } ] })",
         "Bad.scene: objects[0].children[0].nmae: an object has no such key"},
        {R"({ "objects": [ { "components": [ { "type": "Fields", "target": { "ref": "x/y" } } ] } ] })",
         "Bad.scene: objects[0].components[0].target: no object x/y in this file"},
        {R"({ "objects": [ { "name": "a", "components": [ { "type": "Fields", "count": 3000000000 } ] } ] })",
         "Bad.scene: objects[0].components[0].count: the number is out of range"},
        {R"({ "objects": [ )", "Bad.scene: "},
    };
    for (const auto& [text, message] : cases) {
        try {
            kiln::Scenes::BuildFromText(text, "Bad.scene");
            ADD_FAILURE() << "no error for " << text;
        } catch (const kiln::SceneFormatError& error) {
            // With a start of 0, rfind can match only at the very beginning, so this asks whether
            // the error starts with `message`.
            EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
        }
        // A build that fails halfway must not leave the objects it had already made among the
        // active scene's roots.
        EXPECT_EQ(kiln::Scenes::Active()->roots.size(), 0u) << text;
    }
    // 100000 nested arrays have to end in a SceneFormatError; a parser that recursed without a
    // limit would run out of stack.
    std::string deep = R"({ "objects": )";
    for (int i = 0; i < 100000; ++i) deep += "[";
    EXPECT_THROW(kiln::Scenes::BuildFromText(deep, "Deep.scene"), kiln::SceneFormatError);
}

using SceneLoadThreads = SceneTest;  // The asynchronous load reads on another thread.

TEST_F(SceneLoadThreads, ASingleLoadKeepsOnlyTheObjectsKeptAcrossLoads) {
    files["One"] = R"({ "objects": [ { "name": "first" }, { "name": "kept" } ] })";
    files["Two"] = R"({ "objects": [ { "name": "second" } ] })";
    kiln::Scenes::LoadScene("One");
    Frames();
    // Has to come before the second load: `first` and `kept` are from the same scene, and this
    // call is the only thing that sets them apart.
    kiln::Scenes::DontDestroyOnLoad(*kiln::Sceno::Find("kept"));
    kiln::AsyncOperationRef loading = kiln::Scenes::LoadSceneAsync("Two");
    // The wait is bounded: 500 rounds of 10 ms, at least five seconds. A load that never ends then
    // fails the ASSERT below and does not hang the test.
    for (int i = 0; i < 500 && !loading->IsDone(); ++i) {
        Frames();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // The file is read on another thread.
    }
    ASSERT_TRUE(loading->IsDone());
    EXPECT_EQ(kiln::Sceno::Find("first"), nullptr);
    EXPECT_NE(kiln::Sceno::Find("kept"), nullptr);
    EXPECT_NE(kiln::Sceno::Find("second"), nullptr);
    EXPECT_EQ(kiln::Scenes::Active()->name, "Two");

    kiln::Scenes::LoadScene("One", kiln::LoadSceneMode::Additive);
    Frames();
    EXPECT_NE(kiln::Sceno::Find("second"), nullptr);
    EXPECT_NE(kiln::Sceno::Find("first"), nullptr);
    // An unknown name throws from the call itself, although a load that succeeds waits for the
    // next frame.
    EXPECT_THROW(kiln::Scenes::LoadScene("Missing"), std::runtime_error);
}

TEST_F(SceneTest, ACopyRepointsReferencesInsideTheTreeAndKeepsThoseOutside) {
    files["Field"] = fieldScene;
    kiln::Scenes::LoadScene("Field");
    Frames();
    kiln::Sceno* hero = kiln::Sceno::Find("Hero");
    auto* canvas = kiln::Sceno::Find("Canvas");
    // The file left this slot null. Filling it with a Transform outside Hero's tree gives the copy
    // one reference of each kind: others[0] inside, others[1] outside.
    hero->GetComponent<Fields>()->others[1] = kiln::Ref<kiln::Transform>(&canvas->transform());

    kiln::Sceno* copy = kiln::Instantiate(*hero);
    EXPECT_EQ(copy->Name(), "Hero (Clone)");
    const auto* fields = copy->GetComponent<Fields>();
    EXPECT_EQ(fields->label, "名字");
    EXPECT_EQ(fields->stats[0].name, "hp");
    // Only the root's name gets " (Clone)", so the copied child is still found as "Weapon".
    kiln::Transform* weaponCopy = copy->transform().Find("Weapon");
    ASSERT_NE(weaponCopy, nullptr);
    EXPECT_EQ(fields->target.Raw(), weaponCopy->Owner()) << "inside the tree: the copy's own child";
    EXPECT_EQ(fields->others[0].Raw(), &copy->transform());
    EXPECT_EQ(fields->others[1].Raw(), &canvas->transform()) << "outside the tree: unchanged";
    EXPECT_EQ(fields->targetNameAtAwake, "Weapon");
    EXPECT_FALSE(weaponCopy->Owner()->activeSelf());
}

TEST_F(SceneTest, ATemplateInstanceTakesItsOwnKeysOnTop) {
    files["ui/button"] = R"({ "name": "Button", "rect": { "sizeDelta": [160, 40] },
                              "children": [ { "name": "Label", "rect": {} } ] })";
    // Keys beside "template" win over the template's own: "Ok" replaces "Button" and a width of
    // 200 replaces 160. Label is not mentioned here, so it comes from the template.
    kiln::Sceno* made = kiln::Scenes::InstantiateTemplate(
        R"({ "template": "ui/button", "name": "Ok", "rect": { "sizeDelta": [200, 40] } })",
        "screen.template");
    EXPECT_EQ(made->Name(), "Ok");
    EXPECT_EQ(made->rectTransform()->sizeDelta().x, 200);
    EXPECT_NE(made->transform().Find("Label"), nullptr);

    // This template names itself, so expanding it would never end; it has to be reported as a
    // format error.
    files["loop"] = R"({ "template": "loop" })";
    EXPECT_THROW(kiln::Scenes::InstantiateTemplate(R"({ "template": "loop" })", "x.template"),
                 kiln::SceneFormatError);
}

}  // namespace
