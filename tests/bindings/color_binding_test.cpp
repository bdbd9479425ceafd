// KilnEngine.Color through the VM: colour values reach the type's members, arithmetic and conversions
// give the engine's results, and members that change a colour store it back.

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "vm_fixture.h"

namespace {

// Fixture with the engine bound and two script globals: `C` for the colour type and `rgba`, which
// rounds components so that float noise stays out of the expected strings.
class ColorBindingTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
        // rgba(c): the four components, rounded to 3 places.
        Run("function rgba(c) local f = function(v) return string.format('%.3f', v) end "
            "return f(c.r) .. ',' .. f(c.g) .. ',' .. f(c.b) .. ',' .. f(c.a) end "
            "C = KilnEngine.Color");
    }
};

TEST_F(ColorBindingTest, ArithmeticAndComparisonsWorkOnColourValues) {
    // Three components give an alpha of 1. Operators work on all four components, alpha included,
    // and results are not clamped: doubling a blue of 2 gives 4. `C.white.op_Multiply(0.5, ...)`
    // uses a dot, so the number itself is the first operand. getItem(0) prints 0.20000000298023
    // because the component is a float widened to a double, while 0.5 is exact. Lerp stops at 1;
    // LerpUnclamped carries on to 2.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"rgba(C(1, 2, 3))", "1.000,2.000,3.000,1.000"},
        {"rgba(C(0.1, 0.2, 0.3, 0.4):op_Addition(C(0.1, 0.1, 0.1, 0.1)))", "0.200,0.300,0.400,0.500"},
        {"rgba(C(1, 1, 1, 1):op_Subtraction(C(0.25, 0.5, 0.75, 1)))", "0.750,0.500,0.250,0.000"},
        {"rgba(C(0.5, 1, 2, 1):op_Multiply(C(2, 0.5, 0.5, 0.5)))", "1.000,0.500,1.000,0.500"},
        {"rgba(C(0.5, 1, 2, 1):op_Multiply(2))", "1.000,2.000,4.000,2.000"},
        {"rgba(C.white.op_Multiply(0.5, C(1, 0, 1, 1)))", "0.500,0.000,0.500,0.500"},
        {"rgba(C(1, 2, 4, 8):op_Division(4))", "0.250,0.500,1.000,2.000"},
        {"C(1, 0, 0):op_Equality(C.red), C(1, 0, 0):op_Equality(C(1, 0, 0.01))", "true false"},
        {"C(1, 0, 0):op_Inequality(C(1, 0, 0.01)), C.grey:op_Inequality(C.gray)", "true false"},
        {"C(0.2, 0.4, 0.6, 0.8):getItem(0), C(0.2, 0.4, 0.6, 0.5):getItem(3)", "0.20000000298023 0.5"},
        {"rgba(C.Lerp(C.black, C.white, 2)), rgba(C.LerpUnclamped(C.black, C.white, 2))",
         "1.000,1.000,1.000,1.000 2.000,2.000,2.000,1.000"},
        {"rgba(C.yellow), rgba(C.clear), rgba(C.magenta)",
         "1.000,0.922,0.016,1.000 0.000,0.000,0.000,0.000 1.000,0.000,1.000,1.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(std::string("return ") + c.expression), c.expected) << c.expression;
}

TEST_F(ColorBindingTest, ConversionsGiveTheEnginesFigures) {
    // The grayscale weights give 0.299 + 0.587 * 0.5 + 0.114 * 0.25 = 0.621. maxColorComponent
    // leaves out the alpha of 1, and linear and gamma pass alpha through. Hue runs from 0 to 1, so
    // 210 degrees is 0.583. With value 2 and saturation 0.5 the low channels are 2 * (1 - 0.5) =
    // 1, and a final false cuts the result at 1. A NaN or infinite hue gives the red of hue 0.
    // FromUint reads red from the top byte and alpha from the lowest: 0x80 is 128 / 255 = 0.502.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"string.format('%.3f', C(1, 0.5, 0.25).grayscale)", "0.621"},
        {"C(0.25, 0.75, 0.5).maxColorComponent", "0.75"},
        {"rgba(C(0.5, 0.04, 1, 0.3).linear)", "0.214,0.003,1.000,0.300"},
        {"rgba(C(0.5, 0.04, 1, 0.3).linear.gamma)", "0.500,0.040,1.000,0.300"},
        {"string.format('%.3f %.3f %.3f', C.RGBToHSV(C(0, 0.5, 1)))", "0.583 1.000 1.000"},
        {"string.format('%.3f %.3f %.3f', C.RGBToHSV(C(0.8, 0.2, 0.2)))", "0.000 0.750 0.800"},
        {"rgba(C.HSVToRGB(0.583333, 1, 1))", "0.000,0.500,1.000,1.000"},
        {"rgba(C.HSVToRGB(1/3, 0.5, 2)), rgba(C.HSVToRGB(1/3, 0.5, 2, false))",
         "1.000,2.000,1.000,1.000 1.000,1.000,1.000,1.000"},
        {"rgba(C.HSVToRGB(0/0, 1, 1)), rgba(C.HSVToRGB(1/0, 1, 1))",
         "1.000,0.000,0.000,1.000 1.000,0.000,0.000,1.000"},
        {"rgba(C.FromUint(0xFF000080))", "1.000,0.000,0.000,0.502"},
        {"rgba(C.FromUint(0x336699FF))", "0.200,0.400,0.600,1.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(std::string("return ") + c.expression), c.expected) << c.expression;
    EXPECT_EQ(Run("return C.FromUint(0xFF000080).a == 128 / 255"), "false") << "a float, not a double";
    // The stored alpha differs from the double quotient only by float rounding, well under 1e-6.
    EXPECT_EQ(Run("return math.abs(C.FromUint(0xFF000080).a - 128 / 255) < 1e-6"), "true");
}

// Indices count from 0, so 1 is green and 3 is alpha. The setters must change the script's own
// value, which is read again afterwards.
TEST_F(ColorBindingTest, ChangesAreStoredBackIntoTheValue) {
    EXPECT_EQ(Run("local c = C(0, 0, 0, 1) c:setItem(1, 0.5) c:setItem(3, 0.25) return rgba(c)"),
              "0.000,0.500,0.000,0.250");
    // A colour value that lost a field reaches the property, which writes just that field back.
    EXPECT_EQ(Run("local c = C(0.1, 0.2, 0.3) c.g = nil local before = c.g c.g = 0.75 "
                  "return tostring(before), rgba(c)"),
              "nil 0.100,0.750,0.300,1.000");
}

TEST_F(ColorBindingTest, BadCallsAreReportedAndReturnNothing) {
    // Argument positions count the receiver, so the operand of a colon call is number 2; the dot
    // call in the last case passes the bad value as number 1.
    const struct {
        const char* chunk;
        const char* logged;
    } cases[] = {
        {"return select('#', C(1, 2))", "New object failed."},
        {"return select('#', C(1, 2, 3, 4, 5))", "New object failed."},
        {"return select('#', C.HSVToRGB(0.5, 1))", "No matched override function to call"},
        {"return select('#', C(1, 1, 1):op_Multiply('x'))", "No matched override function to call"},
        {"return select('#', C(1, 1, 1):op_Addition(nil))", "Invalid color argument at 2"},
        {"return select('#', C(1, 1, 1):getItem(4))", "Invalid Color index(4)!"},
        {"return select('#', C(1, 1, 1):setItem(-1, 0))", "Invalid Color index(-1)!"},
        {"return select('#', C.white.op_Addition({}, C.white))", "Invalid color argument at 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.chunk), "0") << c.chunk;
    // NaN times 0 stays NaN, the one value unequal to itself, so arithmetic must not turn it into
    // 0. The green beside it becomes an ordinary 0.
    EXPECT_EQ(Run("local c = C(0/0, 1, 1):op_Multiply(0) return c.r ~= c.r, c.g"), "true 0.0");
    // An unknown name raises a script error, which Run hands back as text, so the message is
    // searched for in the result.
    EXPECT_NE(Run("return C(1, 1, 1).nothing").find("Can not find nothing"), std::string::npos);
    EXPECT_NE(Run("return C.grayscale").find("Can not find grayscale"), std::string::npos)
        << "instance members are not reached through the type";
    // Some messages are shared by two cases, so each is only required to appear at least once.
    for (const auto& c : cases) EXPECT_GE(Logged(c.logged), 1) << c.chunk;
}

}  // namespace
