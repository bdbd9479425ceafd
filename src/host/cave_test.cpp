/*
 * Exposes six numbers as type fields and hands them to the script context in that order; DoAwake
 * runs once the script server is in place.
 */
#include "host/cave_test.h"

#include "kiln/core/type.h"

namespace hbr {

void CaveTest::Describe(kiln::TypeBuilder<CaveTest>& type) {
    type.Field<&CaveTest::caveID>("caveID")
        .Field<&CaveTest::race>("race")
        .Field<&CaveTest::weapon1>("weapon1")
        .Field<&CaveTest::weapon2>("weapon2")
        .Field<&CaveTest::weapon3>("weapon3")
        .Field<&CaveTest::pet>("pet");
}

void CaveTest::DoAwake() {
    ctx->OnScriptInit({caveID, race, weapon1, weapon2, weapon3, pet});
}

}  // namespace hbr
