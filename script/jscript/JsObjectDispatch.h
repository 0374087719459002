#pragma once

// A script object (a plain object, an array or a function) handed to an
// automation object: the component holds it as a Dispatch and can read and
// set its members and call it back. The script object stays alive in the
// heap's stash for as long as the component holds it.

#include "script/core/Dispatch.h"

#include <duktape.h>
#include <memory>
#include <string>
#include <vector>

namespace cronsage {

class DuktapeObjectBridge;

// What a held script object needs of its engine; the engine clears ctx when
// its heap goes, after which the objects answer with errors.
struct JsHeapLink {
    duk_context* ctx = nullptr;
    DuktapeObjectBridge* bridge = nullptr;
};

class JsObjectDispatch final : public Dispatch {
public:
    // Takes the object at idx into the stash.
    JsObjectDispatch(std::shared_ptr<JsHeapLink> link, duk_context* ctx, duk_idx_t idx);

    // Pushes the script object itself when obj is one of link's; false else.
    static bool pushOriginal(const JsHeapLink& link, duk_context* ctx, Dispatch* obj);

    DispId getIdOfName(std::u16string_view name) override;
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"JScriptTypeInfo"; }

protected:
    ~JsObjectDispatch() override;

private:
    void pushSelf(duk_context* ctx) const;

    std::shared_ptr<JsHeapLink> link_;
    uint32_t key_;
    std::vector<std::u16string> names_; // member ids are index + 1
};

} // namespace cronsage
