/*
 * Checks the builder that turns C++ classes into script types: properties, overloads, out values,
 * inheritance, constructors and the reports for wrong use. The fixture registers two sample
 * components natively and then binds them, parent before child. The tests put objects into script
 * globals and compare the text Run gives back, in which several results are joined by spaces and a
 * script error starts with "error:". Failed member look-ups raise such errors, while bad arguments
 * are logged and the call yields a default or nil, so those tests also count log entries.
 */
#include "bindings/core/type.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace {

using namespace hbr::bindings;

class Gauge : public kiln::ScriptComponent {
public:
    float Percent() const { return percent; }
    void SetPercent(float value) { percent = value; }
    int Add(int a, int b) { return a + b; }
    std::string Add(const std::string& a, const std::string& b) { return a + b; }
    // Scripts pass just the key: the out value comes back as a second result after the bool, so
    // TryGet(1) gives true and "one".
    bool TryGet(int key, Out<std::string>& value) {
        if (key != 1) return false;
        *value = "one";
        return true;
    }
    // The base of 10 tells a missing argument from a failed call: Count() gives 10 and Count(5)
    // gives 15.
    int Count(std::optional<int> extra) { return 10 + extra.value_or(0); }
    bool Flag(bool value) { return value; }
    int Number(int value) { return value; }
    // The arguments are ignored; the returned word shows which of the two overloads the binding
    // chose.
    std::string Pick(int) { return "number"; }
    std::string Pick(std::string_view) { return "text"; }
    // Writes a field of its own, so assigning WriteOnly must leave Percent as it was.
    void Store(int value) { stored = value; }
    int stored = 0;
    float percent = 0;
    int level = 3;
};

class Dial : public Gauge {
public:
    int Turn() { return 7; }
};

std::string Greet(std::string_view name) {
    return "hello " + std::string(name);
}

/// A type whose declared parent has no registration.
class Orphan : public Gauge {
public:
    int Own() { return 1; }
};

class BindingTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        // The native registration names each class's parent; the script side is told separately,
        // through Finish.
        kiln::Types::Register<Gauge, kiln::ScriptComponent>();
        kiln::Types::Register<Dial, Gauge>();
        // The casts pick one overload each, and both overloads then go under one script name in a
        // single Method. A property may be a getter and setter pair or a data member such as
        // level; nullptr in the getter's place makes it write only.
        Type<Gauge>(L, "test.Gauge")
            .Property<&Gauge::Percent, &Gauge::SetPercent>("Percent")
            .Property<&Gauge::level>("level")
            .ReadOnly<&Gauge::Percent>("ReadOnlyPercent")
            .Method<static_cast<int (Gauge::*)(int, int)>(&Gauge::Add),
                    static_cast<std::string (Gauge::*)(const std::string&, const std::string&)>(&Gauge::Add)>(
                "Add")
            .Method<&Gauge::TryGet>("TryGet")
            .Method<&Gauge::Count>("Count")
            .Method<&Gauge::Flag>("Flag")
            .Method<&Gauge::Number>("Number")
            .Method<static_cast<std::string (Gauge::*)(int)>(&Gauge::Pick),
                    static_cast<std::string (Gauge::*)(std::string_view)>(&Gauge::Pick)>("Pick")
            .Property<nullptr, &Gauge::Store>("WriteOnly")
            .Static<&Greet>("Greet")
            .Finish(Constructor::Default);
        // Gauge is already bound when Finish names it as the parent. No constructor is given here,
        // so test.Dial() is refused.
        Type<Dial>(L, "test.Dial").Method<&Dial::Turn>("Turn").Finish<Gauge>();
    }
};

TEST_F(BindingTest, MembersPropertiesAndInheritedMembersAreReachable) {
    auto* object = new kiln::Sceno("dial");
    Global("d", object->AddComponent<Dial>());
    EXPECT_EQ(Run("d.Percent = 0.5 return d.Percent"), "0.5");
    EXPECT_EQ(Run("d.level = 9 return d.level"), "9");
    // Turn is Dial's own and Add comes from Gauge: 7 + 3 = 10.
    EXPECT_EQ(Run("return d:Turn() + d:Add(1, 2)"), "10");
    // Texts select the second overload of Add, which joins them.
    EXPECT_EQ(Run("return d:Add('a', 'b')"), "ab");
    EXPECT_EQ(Run("return test.Gauge.Greet('you')"), "hello you");
    EXPECT_EQ(Run("local ok, v = d:TryGet(1) return tostring(ok) .. v"), "trueone");
    EXPECT_EQ(Run("return d:Count() + d:Count(5)"), "25");
    EXPECT_EQ(Run("return tostring(test.Gauge)"), "test.Gauge");
}

TEST_F(BindingTest, LookUpFailuresAreScriptErrorsWithTheirTexts) {
    Global("g", (new kiln::Sceno("g"))->AddComponent<Gauge>());
    // The chunk's name in the message is the script's own text, so editing a script here means
    // editing its expected error too. Reading says "Can not", assigning says "can not".
    EXPECT_EQ(Run("return g.Nothing"), "error: [string \"return g.Nothing\"]:1: Can not find Nothing");
    EXPECT_EQ(Run("g.Nothing = 1"), "error: [string \"g.Nothing = 1\"]:1: can not find Nothing");
    EXPECT_EQ(Run("g.ReadOnlyPercent = 1"),
              "error: [string \"g.ReadOnlyPercent = 1\"]:1: property ReadOnlyPercent is read only");
    EXPECT_EQ(Run("return g.Turn"), "error: [string \"return g.Turn\"]:1: Can not find Turn")
        << "a child's members are not on the parent";

    // Assigning to a method's name fails as indexing a function value does, also once a child has
    // looked the inherited method up.
    Global("d", (new kiln::Sceno("d"))->AddComponent<Dial>());
    EXPECT_EQ(Run("local add = d.Add d.Add = 1"),
              "error: [string \"local add = d.Add d.Add = 1\"]:1: attempt to index a function value");
    // The failed assignment has left the inherited members working.
    EXPECT_EQ(Run("d.Percent = 2 return d.Percent, d:Add(1, 1)"), "2.0 2");
    // The 4 lands in stored, so Percent still reads 0.
    EXPECT_EQ(Run("g.WriteOnly = 4 return g.Percent"), "0.0");
    EXPECT_EQ(Run("return g.WriteOnly"),
              "error: [string \"return g.WriteOnly\"]:1: property WriteOnly is write only");
    EXPECT_EQ(Run("g.Add = 1"), "error: [string \"g.Add = 1\"]:1: attempt to index a function value");
    // The tables' own texts are no members: reading passes over them, assigning finds no setter.
    EXPECT_EQ(Run("return g.__typename"),
              "error: [string \"return g.__typename\"]:1: Can not find __typename");
    EXPECT_EQ(Run("g.__typename = 'x'"),
              "error: [string \"g.__typename = 'x'\"]:1: property __typename is read only");
}

TEST_F(BindingTest, InheritedMembersStayTheParentsAndAnUnregisteredParentLinksNothing) {
    auto* object = new kiln::Sceno("d");
    Global("d", object->AddComponent<Dial>());
    Global("g", object->AddComponent<Gauge>());
    // Both components sit on one scene object, yet d reaches 3 while g stays at 0. ToString
    // belongs to neither sample class and is found further up the chain.
    EXPECT_EQ(Run("d.Percent = 2 d.Percent = d.Percent + 1 return d.Percent, d:ToString(), g.Percent"),
              "3.0 d (Dial) 0.0")
        << "a remembered inherited property reads and writes the object it is used on";
    // Equal texts mean one and the same function value, as tostring prints a function's address.
    EXPECT_EQ(Run("return tostring(test.Dial.Greet)"), Run("return tostring(test.Gauge.Greet)"))
        << "static members are inherited too";

    kiln::Types::Register<Orphan, Gauge>();
    struct Unregistered {};
    // The native parent is Gauge, but the script parent is a struct that was never bound. Own
    // still works, and nothing inherited is found.
    Type<Orphan>(L, "test.Orphan").Method<&Orphan::Own>("Own").Finish<Unregistered>();
    Global("o", object->AddComponent<Orphan>());
    EXPECT_EQ(Run("return o:Own()"), "1");
    EXPECT_EQ(Run("return o.ToString"), "error: [string \"return o.ToString\"]:1: Can not find ToString");
}

TEST_F(BindingTest, BadArgumentsAreReportedAndTheCallGoesOnOrReturnsNothing) {
    Global("g", (new kiln::Sceno("g"))->AddComponent<Gauge>());
    // Methods with a single form go on with a converted or default value: '12' becomes 12, and
    // 1.5, which is no whole number, becomes 0. Flag(0) is true because Lua counts 0 as true,
    // though the wrong type is still reported.
    const std::pair<const char*, const char*> cases[] = {
        {"return g:Number(1.5)", "0"},   {"return g:Number('12')", "12"}, {"return g:Number(nil)", "0"},
        {"return g:Number('abc')", "0"}, {"return g:Flag(nil)", "false"}, {"return g:Flag(0)", "true"},
    };
    for (const auto& [chunk, expected] : cases) EXPECT_EQ(Run(chunk), expected) << chunk;
    // Three numbers fit neither form of Add, so nothing is called and the result is nil.
    EXPECT_EQ(Run("return g:Add(1, 2, 3)"), "nil");
    EXPECT_EQ(Run("return g.Number(5)"), "nil") << "a dot instead of a colon";
    EXPECT_EQ(Run("return g:Count(1, 2)"), "nil") << "an optional argument too many fits no form";
    EXPECT_EQ(Run("return g:Pick(1), g:Pick('a'), g:Pick(nil)"), "number text text")
        << "nil matches a text, not a number";
    EXPECT_EQ(Run("return g:Pick(true)"), "nil");

    // The two Flag calls account for one report each, by the type they were given.
    EXPECT_EQ(Logged("checktype Failed -> stack type:LUA_TNIL,excetp:LUA_TBOOLEAN"), 1);
    EXPECT_EQ(Logged("checktype Failed -> stack type:LUA_TNUMBER,excetp:LUA_TBOOLEAN"), 1);
    // The three are Add(1, 2, 3), Count(1, 2) and Pick(true).
    EXPECT_EQ(Logged("No matched override function to call"), 3);
    // From g.Number(5), where the 5 stands in the place of the object.
    EXPECT_EQ(Logged("expect self, but get null"), 1);
    EXPECT_GE(Logged("stack traceback"), 4) << "reports carry a traceback";
}

TEST_F(BindingTest, OneObjectHasOneHandleAndADestroyedComponentIsNil) {
    auto* object = new kiln::Sceno("g");
    auto* gauge = object->AddComponent<Gauge>();
    Global("a", gauge);
    Global("b", gauge);
    // The same component pushed twice must compare equal in scripts, which keeps it usable as a
    // table key.
    EXPECT_EQ(Run("return a == b"), "true");
    kiln::DestroyImmediate(gauge);
    Global("c", gauge == nullptr ? nullptr : nullptr);
    EXPECT_EQ(Run("return a.Percent"), "nil") << "a dead object's handle reports and returns nothing";
}

TEST_F(BindingTest, ConstructorsMakeObjectsOrRefuse) {
    EXPECT_EQ(Run("return test.Gauge()"), "nil") << "a component made this way has no scene object";
    EXPECT_EQ(Run("return test.Dial()"), "nil");
    // One report for two refusals: Gauge has a constructor and gives nil all the same, while Dial
    // has none.
    EXPECT_EQ(Logged("Can't new this object"), 1);
}

}  // namespace
