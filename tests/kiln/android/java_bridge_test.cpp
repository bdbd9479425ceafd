/*
 * Checks calls into Java by class, method and field name, answered here by a table of C++ lambdas
 * that stands in for the Java class. Each test registers its own fresh table before looking the
 * class up, so neither relies on the other having run.
 */
#include "kiln/android/java_bridge.h"

#include <gtest/gtest.h>

namespace {

using namespace kiln::android;

std::shared_ptr<JavaMethodTable> Battery() {
    auto statics = std::make_shared<JavaMethodTable>("com.game.SystemUtil");
    statics->Method("getBatteryLevel", [](std::vector<JavaValue>&) { return JavaValue(std::int32_t{87}); })
        .Method("greet",
                [](std::vector<JavaValue>& arguments) {
                    return JavaValue("hello " + std::get<std::string>(arguments.at(0)));
                })
        .Field("currentActivity", [] {
            // Built anew on each read of the field. The returned shared_ptr keeps the object alive
            // after the lambda ends.
            auto activity = std::make_shared<JavaMethodTable>("Activity");
            activity->Method("isRecording", [](std::vector<JavaValue>&) { return JavaValue(true); });
            return JavaValue(std::shared_ptr<JavaObject>(activity));
        });
    return statics;
}

TEST(JavaBridge, RegisteredClassesAnswerStaticAndInstanceCallsByName) {
    JavaBridge::RegisterClass("com.game.SystemUtil", Battery());
    AndroidJavaClass util("com.game.SystemUtil");
    EXPECT_EQ(util.CallStatic<int>("getBatteryLevel"), 87);
    // An int result converts to float on request; asking for it as a string throws, as the next
    // test checks.
    EXPECT_EQ(util.CallStatic<float>("getBatteryLevel"), 87.0f);
    EXPECT_EQ(util.CallStatic<std::string>("greet", "you"), "hello you");
    AndroidJavaObject activity(util.GetStatic<std::shared_ptr<JavaObject>>("currentActivity"));
    EXPECT_TRUE(activity.Call<bool>("isRecording"));
}

TEST(JavaBridge, MissingClassesMethodsAndWrongReturnTypesAreJavaErrors) {
    EXPECT_THROW(AndroidJavaClass("com.game.Nothing"), JavaException);
    JavaBridge::RegisterClass("com.game.SystemUtil", Battery());
    AndroidJavaClass util("com.game.SystemUtil");
    EXPECT_THROW(util.CallStatic("noSuchMethod"), JavaException);
    EXPECT_THROW(util.CallStatic<std::string>("getBatteryLevel"), JavaException);
    EXPECT_THROW(util.GetStatic<int>("noSuchField"), JavaException);
    // A null object can be constructed; the error comes with the first call.
    EXPECT_THROW(AndroidJavaObject(nullptr).Call("anything"), JavaException);
}

}  // namespace
