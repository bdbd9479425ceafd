/*
 * Keeps one process-wide table from a class's full name to the object answering for its static
 * side, together with the current activity, and finds the methods and fields of C++-written
 * classes by name. A host call begins with AndroidJavaClass, which takes its statics from that
 * table once and then calls the object directly. One mutex guards both the table and the activity,
 * but only during a lookup or change, so method bodies run without it.
 */
#include "kiln/android/java_bridge.h"

#include <mutex>

#include "kiln/core/process_state.h"

namespace kiln::android {
namespace {

struct Classes {
    std::mutex lock;  // Android-side code may look classes up from its own threads.
    std::map<std::string, std::shared_ptr<JavaObject>, std::less<>> byName;
    std::shared_ptr<JavaObject> activity;
};

Classes& State() {
    return ProcessState<Classes>::Get();
}

}  // namespace

// An object type that does not override this has no readable fields.
JavaValue JavaObject::Get(std::string_view field) {
    throw JavaException("java.lang.NoSuchFieldError: " + std::string(field));
}

JavaMethodTable& JavaMethodTable::Method(std::string name, Body method) {
    methods.insert_or_assign(std::move(name), std::move(method));
    return *this;
}

JavaMethodTable& JavaMethodTable::Field(std::string name, std::function<JavaValue()> read) {
    fields.insert_or_assign(std::move(name), std::move(read));
    return *this;
}

JavaValue JavaMethodTable::Call(std::string_view method, std::vector<JavaValue> arguments) {
    auto found = methods.find(method);
    if (found == methods.end())
        throw JavaException("java.lang.NoSuchMethodError: no method " + std::string(method) + " in " +
                            className);
    // The body gets this call's own argument list by reference, so it may move values out of it.
    return found->second(arguments);
}

JavaValue JavaMethodTable::Get(std::string_view field) {
    auto found = fields.find(field);
    if (found == fields.end())
        throw JavaException("java.lang.NoSuchFieldError: no field " + std::string(field) + " in " +
                            className);
    return found->second();
}

void JavaBridge::RegisterClass(std::string name, std::shared_ptr<JavaObject> statics) {
    Classes& classes = State();
    std::lock_guard guard(classes.lock);
    classes.byName.insert_or_assign(std::move(name), std::move(statics));
}

void JavaBridge::UnregisterClass(std::string_view name) {
    Classes& classes = State();
    std::lock_guard guard(classes.lock);
    if (auto found = classes.byName.find(name); found != classes.byName.end()) classes.byName.erase(found);
}

std::shared_ptr<JavaObject> JavaBridge::FindClass(std::string_view name) {
    Classes& classes = State();
    std::lock_guard guard(classes.lock);
    auto found = classes.byName.find(name);
    // The returned copy shares ownership, so the object outlives a later UnregisterClass while a
    // caller still holds it.
    return found == classes.byName.end() ? nullptr : found->second;
}

void JavaBridge::SetCurrentActivity(std::shared_ptr<JavaObject> activity) {
    Classes& classes = State();
    std::lock_guard guard(classes.lock);
    classes.activity = std::move(activity);
}

std::shared_ptr<JavaObject> JavaBridge::CurrentActivity() {
    Classes& classes = State();
    std::lock_guard guard(classes.lock);
    return classes.activity;
}

// The name is resolved here once: registering it again later does not change bridge objects
// already made.
AndroidJavaClass::AndroidJavaClass(std::string_view name) : statics(JavaBridge::FindClass(name)) {
    if (!statics) throw JavaException("java.lang.ClassNotFoundException: " + std::string(name));
}

}  // namespace kiln::android
