#pragma once

// "VEVozod20.Player": plays a sound file in the background. PlaySound returns
// at once; the sound outlives the object.

#include "script/core/ScriptHost.h"
#include "script/core/clsAutomationObject.h"

namespace cronsage {

class clsSoundPlayer final : public clsAutomationObject {
public:
    explicit clsSoundPlayer(const ScriptHost& host) : host_(host) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"Player"; }

protected:
    std::span<const MemberInfo> members() const override;

private:
    ScriptError playSound();

    ScriptHost host_;
    std::u16string fileName_;
    bool loopEnabled_ = false;
    int32_t loopTimes_ = 1;
};

} // namespace cronsage
