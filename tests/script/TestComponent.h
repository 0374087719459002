#pragma once

// An automation object for tests: a few properties and methods, a default
// member, a collection, and a count of live instances to check that objects
// are released exactly when the script lets go of them.

#include "script/core/ComponentRegistry.h"
#include "script/core/Dispatch.h"

namespace cronsage::test {

class TestComponent final : public Dispatch {
public:
    TestComponent();

    DispId getIdOfName(std::u16string_view name) override;
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"TestComponent"; }
    ScriptError newEnum(std::unique_ptr<Enumerator>& out) override;

    static int liveInstances();
    // Empties the Shared slot.
    static void clearShared();

private:
    ~TestComponent() override;

    Variant name_;   // Name: the default member
    Variant value_;  // Value
    Variant object_; // Child: an object property (Set)
};

// Registers "Cronsage.Test" (safe) and "Cronsage.UnsafeTest" (refused under
// the safe subset).
void registerTestComponents(ComponentRegistry& registry);

} // namespace cronsage::test
