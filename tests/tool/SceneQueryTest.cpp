// A wait's path lookup keeps the object it found only while nothing that can change what the path names has
// happened: after each such change it names what World::findByPath names.
#include "tool/SceneQuery.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace casework {
namespace {

// Panel/{Button, Button} and two roots named Twin; `first` and `second` are the buttons.
struct Scene {
    World world;
    SceneObject& panel = world.createObject("Panel");
    SceneObject& first = world.createObject("Button", &panel);
    SceneObject& second = world.createObject("Button", &panel);
    SceneObject& twin = world.createObject("Twin");
    SceneObject& laterTwin = world.createObject("Twin");
};

struct ChangeCase {
    const char* what;
    const char* path;
    std::function<void(Scene&)> change;
};

TEST(PathLookup, NamesWhatFindByPathNamesAfterEveryChangeThatCanMoveAPath) {
    const ChangeCase cases[] = {
        {"destruction taken effect", "Panel/Button",
         [](Scene& s) {
             s.world.destroy(s.first);
             s.world.frame(0.1f);
         }},
        {"destruction of a same-named sibling", "Panel/Button[1]",
         [](Scene& s) {
             s.world.destroy(s.first);
             s.world.frame(0.1f);
         }},
        {"object created", "Panel/Label", [](Scene& s) { s.world.createObject("Label", &s.panel); }},
        {"re-ordered", "Panel/Button", [](Scene& s) { s.second.setSiblingIndex(0); }},
        {"renamed", "Panel/Button", [](Scene& s) { s.first.setName("Gone"); }},
        {"re-parented", "Panel/Button", [](Scene& s) { s.first.setParent(&s.twin); }},
        {"an ancestor renamed", "Panel/Button", [](Scene& s) { s.panel.setName("Frame"); }},
        {"kept across loads", "Twin", [](Scene& s) { s.world.keepAcrossLoads(s.laterTwin); }},
    };
    for (const ChangeCase& c : cases) {
        Scene s;
        scene_query::PathLookup lookup(c.path);
        SceneObject* before = lookup.find(s.world);
        EXPECT_EQ(before, s.world.findByPath(c.path)) << c.what;
        EXPECT_EQ(lookup.find(s.world), before) << c.what;
        c.change(s);
        SceneObject* after = s.world.findByPath(c.path);
        EXPECT_NE(after, before) << c.what << ": the case changes nothing";
        EXPECT_EQ(lookup.find(s.world), after) << c.what;
    }
}

} // namespace
} // namespace casework
