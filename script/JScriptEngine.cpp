#include "JScriptEngine.h"

namespace cronsage {

namespace {

// Placeholder until the Duktape binding lands: every call fails cleanly.
class JScriptEngine final : public ScriptEngine {
public:
    explicit JScriptEngine(const ScriptHost& host) : host_(host) {}

    bool addCode(std::string_view, ScriptErrorInfo& err) override { return fail(err); }
    bool executeStatement(std::string_view, ScriptErrorInfo& err) override { return fail(err); }
    bool eval(std::string_view, Variant&, ScriptErrorInfo& err) override { return fail(err); }
    void setStepBudget(uint64_t) override {}

private:
    static bool fail(ScriptErrorInfo& err) {
        err.clear();
        err.number = 5;
        err.source = "JScript runtime error";
        err.description = "Invalid procedure call or argument";
        return false;
    }
    const ScriptHost& host_;
};

} // namespace

std::unique_ptr<ScriptEngine> makeJScriptEngine(const ScriptHost& host) {
    return std::make_unique<JScriptEngine>(host);
}

} // namespace cronsage
