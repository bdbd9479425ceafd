#pragma once
// Engine objects and the handles that hold them.
//
// Every object with an instance id derives from Object and is owned by the engine's object store until it
// is destroyed; code holds it through Ref<T>. A Ref counts as a holder (the unused-asset sweep destroys
// assets that nothing outside the store holds), tests false once its object is gone, stays usable as a
// map key, and throws NullReference when followed while null or destroyed, in every build. Objects and
// Refs belong to the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace kiln {

class Object;
class TypeInfo;

/// Thrown when a null or destroyed object is followed.
class NullReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

/// Shared by an object and all Refs to it; outlives the object while Refs remain.
struct ControlBlock {
    // From a pool of their own, so that they do not sit between the objects a frame walks.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    Object* object = nullptr;     ///< Null once the object has been deleted.
    std::uint32_t holders = 0;    ///< Live Refs.
    bool pendingDestroy = false;  ///< Destroy() was called; deleted at the end of the frame.
};

void Release(ControlBlock* block);

/// While one lives, objects are made from the memory pool of the type it names.
class MakingFor {
public:
    explicit MakingFor(const void* type);
    ~MakingFor();
    MakingFor(const MakingFor&) = delete;
    MakingFor& operator=(const MakingFor&) = delete;

private:
    const void* previous;
};
[[noreturn]] void ThrowNull(const ControlBlock* block, const std::type_info& type);

}  // namespace detail

void Destroy(Object* object, float delay);
void DestroyImmediate(Object* object);

class Object {
public:
    // Objects of one size come from one pool, in order of making: the components that a frame walks
    // sit side by side in memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size);

    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the run; never reused.
    std::int32_t GetInstanceID() const { return instanceId; }
    /// A component's name is its scene object's.
    const std::string& Name() const;
    void SetName(std::string value);

    /// The type's description; every concrete type has one (see type.h).
    const TypeInfo& Type() const;

    /// True from Destroy() on, and while the object is being deleted.
    bool IsDestroying() const { return block->pendingDestroy || beingDeleted; }
    /// True only while the object is being deleted (not while a Destroy() waits for the frame's end).
    bool IsBeingDeleted() const { return beingDeleted; }

    /// Holders other than the store (the number of live Refs).
    std::uint32_t Holders() const { return block->holders; }

    detail::ControlBlock* Block() const { return block; }

    /// Whether Destroy() may take this object on its own (a transform goes only with its object).
    virtual bool MayBeDestroyed() const { return true; }

protected:
    /// Called once, when the object is destroyed, before it is deleted; components end their life here.
    virtual void OnBeforeDelete() {}

private:
    friend class ObjectStore;
    friend void Destroy(Object*, float);
    friend void DestroyImmediate(Object*);
    // Kept small: a frame's components are walked in order, and fewer cache lines mean a quicker frame.
    detail::ControlBlock* block;
    mutable const TypeInfo* type = nullptr;  ///< Found on first use.
    std::unique_ptr<std::string> name;       ///< Null for the empty name.
    std::int32_t instanceId;
    bool beingDeleted = false;

protected:
    bool isComponent = false;  ///< Set by Component: its name is its scene object's.
};

/// A counted handle to an object of type T (or of a type derived from it).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : block(object ? object->Block() : nullptr) { Hold(); }
    Ref(const Ref& other) : block(other.block) { Hold(); }
    Ref(Ref&& other) noexcept : block(other.block) { other.block = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : block(other.Block()) {
        Hold();
    }
    ~Ref() { detail::Release(block); }

    Ref& operator=(Ref other) noexcept {
        std::swap(block, other.block);
        return *this;
    }

    /// False when null or when the object has been deleted.
    explicit operator bool() const { return block && block->object; }
    /// The object, or null; never throws.
    T* Raw() const { return block && block->object ? static_cast<T*>(block->object) : nullptr; }
    /// The object; throws NullReference when there is none.
    T& operator*() const { return *Get(); }
    T* operator->() const { return Get(); }
    T* Get() const {
        if (!*this) detail::ThrowNull(block, typeid(T));
        return static_cast<T*>(block->object);
    }

    /// This object as a U, or null when it is none.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Raw()));
    }

    detail::ControlBlock* Block() const { return block; }

    /// Identity: two Refs are equal when they were made from the same object, even after its deletion.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return block == other.Block();
    }
    bool operator==(std::nullptr_t) const { return !*this; }
    bool operator==(const T* other) const { return Raw() == other && (other || !*this); }

private:
    void Hold() {
        if (block) ++block->holders;
    }

    detail::ControlBlock* block = nullptr;
};

/// Makes an object of type T and hands it to the store.
template <class T, class... Arguments>
Ref<T> New(Arguments&&... arguments) {
    return Ref<T>(new T(std::forward<Arguments>(arguments)...));
}

/// Destroys the object at the end of the frame (or after `delay` seconds of game time).
/// Destroying a scene object destroys its components and children; destroying a transform is refused.
void Destroy(Object* object, float delay);
inline void Destroy(Object* object) {
    Destroy(object, 0);
}
template <class T>
void Destroy(const Ref<T>& object, float delay = 0) {
    Destroy(object.Raw(), delay);
}
/// Destroys the object now.
void DestroyImmediate(Object* object);
template <class T>
void DestroyImmediate(const Ref<T>& object) {
    DestroyImmediate(object.Raw());
}

/// The engine's object store: owner of every live object.
class ObjectStore {
public:
    /// Deletes the objects whose destruction is due (end of frame). Returns how many were deleted.
    static int DeleteDestroyed(float gameTime);
    /// All live objects of a type (derived types included), in order of making.
    static std::vector<Object*> FindAll(const TypeInfo& type);
    /// The live object with that instance id, or null.
    static Object* Find(std::int32_t instanceId);
    static std::size_t Count();
    /// Deletes every object: the engine's shutdown.
    static void Clear();

private:
    friend class Object;
    friend void Destroy(Object*, float);
    friend void DestroyImmediate(Object*);
    static void Add(Object* object);
    static void Remove(Object* object);
    static void Schedule(Object* object, float dueTime);
    static void DeleteNow(Object* object);
};

template <class T>
struct RefHash {
    std::size_t operator()(const Ref<T>& ref) const { return std::hash<const void*>()(ref.Block()); }
};

}  // namespace kiln

template <class T>
struct std::hash<kiln::Ref<T>> {
    std::size_t operator()(const kiln::Ref<T>& ref) const { return std::hash<const void*>()(ref.Block()); }
};
