#pragma once
// Camera zones. A level designer puts a trigger volume with a CameraFollowTrigger in a map; the moving
// character carries a CharacterControllerSensorProxy, which hands its trigger contacts to the sensor on
// the volume it touches. The zone announces entry and exit through two static events, to which the follow
// camera subscribes; the camera then frames the player with the zone's values (see CameraFollow).
//
// Contacts arrive on the main thread; the events may be subscribed to from any thread: a subscription
// puts a new handler list in place of the old one as a whole, so a raise always sees a whole list.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/physics/physics.h"

namespace kiln {
class Sceno;
}

namespace hbr {

/// What a zone sets; each value is applied only within its range (see CameraFollow).
struct CameraFollowInfo {
    std::int32_t farClipPlane = 0;  ///< Above 50.
    std::int32_t fov = 0;           ///< 31 to 74 degrees.
    std::int32_t distance = 0;      ///< 16 to 79.
    std::int32_t slantAngle = 0;    ///< 1 to 180 degrees.
    std::int32_t rotAngle = 0;      ///< Degrees; always applied, 0 meaning 180.

    static void Describe(kiln::TypeBuilder<CameraFollowInfo>& type);
};

/// A multicast event whose handler list is replaced as a whole on every change.
template <class... Args>
class StaticEvent {
public:
    using Handler = std::function<void(Args...)>;

    /// Adds `handler` under `owner`, which removes it again.
    void Subscribe(const void* owner, Handler handler) {
        Update([&](List& list) { list.emplace_back(owner, handler); });
    }
    void Unsubscribe(const void* owner) {
        Update([&](List& list) {
            std::erase_if(list, [&](const auto& entry) { return entry.first == owner; });
        });
    }
    bool HasHandlers() const {
        const std::shared_ptr<const List> list = Current();
        return list && !list->empty();
    }
    /// Calls the handlers of the list current when it starts; they may subscribe and unsubscribe.
    void Raise(Args... args) const {
        const std::shared_ptr<const List> list = Current();
        if (!list) return;
        for (const auto& entry : *list) entry.second(args...);
    }

private:
    using List = std::vector<std::pair<const void*, Handler>>;

    std::shared_ptr<const List> Current() const {
        std::lock_guard<std::mutex> hold(lock);
        return handlers;
    }
    /// A new list from the current one, put in its place as a whole.
    template <class Change>
    void Update(Change change) {
        std::lock_guard<std::mutex> hold(lock);
        auto next = handlers ? std::make_shared<List>(*handlers) : std::make_shared<List>();
        change(*next);
        handlers = std::move(next);
    }

    mutable std::mutex lock;  ///< Guards the pointer only; no handler runs under it.
    std::shared_ptr<const List> handlers;
};

/// The base of every volume that reacts to the moving character. Does nothing by itself.
class CharacterControllerSensor : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<CharacterControllerSensor>& type);

    virtual void OnTriggerControllerEnter(kiln::Sceno* /*go*/) {}
    virtual void OnTriggerControllerStay(kiln::Sceno* /*go*/) {}
    virtual void OnTriggerControllerExit(kiln::Sceno* /*go*/) {}
};

/// On the moving character: passes the start and the end of its contacts with trigger colliders to the
/// enabled sensor on the trigger's object, if there is one. Staying contacts are not passed on.
class CharacterControllerSensorProxy : public kiln::ScriptComponent, public kiln::PhysicsEvents {
public:
    static void Describe(kiln::TypeBuilder<CharacterControllerSensorProxy>& type);

    void OnTriggerEnter(kiln::Collider& other) override;
    void OnTriggerExit(kiln::Collider& other) override;

private:
    static CharacterControllerSensor* SensorOf(const kiln::Collider& other);
};

/// A camera zone.
class CameraFollowTrigger : public CharacterControllerSensor {
public:
    static void Describe(kiln::TypeBuilder<CameraFollowTrigger>& type);

    /// (the zone's instance id, the character, the zone's values).
    static StaticEvent<std::int32_t, kiln::Sceno*, const CameraFollowInfo&> EnterEvent;
    /// (the zone's instance id, the character; none when the zone was switched off).
    static StaticEvent<std::int32_t, kiln::Sceno*> ExitEvent;

    CameraFollowInfo info;

    void OnTriggerControllerEnter(kiln::Sceno* go) override;
    void OnTriggerControllerExit(kiln::Sceno* go) override;
    void OnDisable() override;
};

}  // namespace hbr
