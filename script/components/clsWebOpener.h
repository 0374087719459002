#pragma once

// "DEDaroz22.Internet": OpenWebsite(Link) opens an address in the user's
// browser through xdg-open.

#include "script/core/ScriptHost.h"
#include "script/core/clsAutomationObject.h"

namespace cronsage {

class clsWebOpener final : public clsAutomationObject {
public:
    explicit clsWebOpener(const ScriptHost& host) : host_(host) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"Internet"; }

    // The address to hand to the browser: web, mail and file addresses only
    // ("www.x" gains "http://"); empty when the text is none of those.
    static std::string normalizeLink(std::string_view link);

protected:
    std::span<const MemberInfo> members() const override;

private:
    ScriptHost host_;
};

} // namespace cronsage
