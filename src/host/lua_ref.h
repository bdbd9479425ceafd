#pragma once
// References to script values held by host code. A reference belongs to its VM: it is released on the
// main thread (a release asked from another thread waits in the VM's queue), and it turns inert when the
// VM closes, so host objects that outlive the VM can drop theirs safely.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct lua_State;

namespace hbr {

/// The life of one VM, shared by every reference into it.
class VmLife {
public:
    explicit VmLife(lua_State* L);
    /// The VM, or null once it has closed.
    lua_State* State() const { return closed.load(std::memory_order_acquire) ? nullptr : L; }
    bool IsMainThread() const;
    /// Releases a registry reference now when on the main thread, else queues it.
    void Release(int ref);
    /// Releases the queued references (main thread).
    void DrainReleases();
    /// The VM is closing: every reference turns inert.
    void Close();

private:
    lua_State* L;
    std::thread::id mainThread;
    std::atomic<bool> closed{false};
    std::mutex lock;
    std::vector<int> queued;
};

/// An owned registry reference to one script value.
class LuaRef {
public:
    LuaRef() = default;
    /// References the value at stack position `index` of the VM of `L`.
    LuaRef(lua_State* L, int index);
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(LuaRef&& other) noexcept;
    ~LuaRef();

    /// False when empty, for nil, or once the VM has closed.
    bool IsValid() const;
    /// Pushes the value (nil when not valid) onto the stack of `L`, which must belong to the same VM.
    void Push(lua_State* L) const;
    /// The VM, or null.
    lua_State* State() const { return life ? life->State() : nullptr; }
    /// Whether the calling thread is the one its VM runs on (false when empty).
    bool OnVmThread() const { return life && life->IsMainThread(); }

private:
    std::shared_ptr<VmLife> life;
    int ref = -1;
};

/// A script function held by the host.
class LuaFunction : public LuaRef {
public:
    using LuaRef::LuaRef;
};

/// A script table held by the host.
class LuaTable : public LuaRef {
public:
    using LuaRef::LuaRef;
};

}  // namespace hbr
