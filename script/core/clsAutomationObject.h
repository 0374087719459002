#pragma once

// Base of the automation components this library ships: a member table
// resolves names without regard to case, tells methods from properties (the
// JScript binding must know before a call whether `obj.Name` reads a value or
// fetches a method), and argument helpers coerce the way scripts expect.

#include "script/core/Dispatch.h"
#include "script/core/ScriptHost.h"

#include <span>
#include <string>
#include <string_view>

namespace cronsage {

struct MemberInfo {
    std::u16string_view name;
    DispId id;
    bool method;
};

class clsAutomationObject : public Dispatch {
public:
    DispId getIdOfName(std::u16string_view name) override;
    // False for properties and for ids the object does not have.
    bool isMethod(DispId id) const;

    // An error whose description is the number's text followed by what failed.
    static ScriptError failure(int32_t number, std::u16string_view what);

protected:
    virtual std::span<const MemberInfo> members() const = 0;

    // Argument n as text / number / Boolean; `out` keeps its value when the
    // argument is missing and `optional` is true.
    static ScriptError argText(std::span<Variant> args, size_t n, std::u16string& out,
                               bool optional = false);
    static ScriptError argLong(std::span<Variant> args, size_t n, int32_t& out,
                               bool optional = false);
    static ScriptError argBool(std::span<Variant> args, size_t n, bool& out, bool optional = false);
    // The value of a property put (the last argument).
    static const Variant* putValue(std::span<Variant> args);
};

} // namespace cronsage
