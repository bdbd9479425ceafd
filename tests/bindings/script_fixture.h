#pragma once
// A script VM with the engine's object types and the services' bindings registered, in the order the
// script server registers them.

#include "bindings/engine/registrations.h"
#include "bindings/services/registrations.h"
#include "services/register_types.h"
#include "vm_fixture.h"

namespace hbr::test {

class ScriptTest : public ::test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        RegisterServicesTypes();
        bindings::BindEngineObjects(L);
        for (auto reg : bindings::ServicesBindings) reg(L);
        // slots(t, n): t[1] to t[n] as text, comma-separated.
        Run("function slots(t, n) local s = {} for i = 1, n do s[i] = tostring(t[i]) end "
            "return table.concat(s, ',') end");
    }
};

}  // namespace hbr::test
