// The VBScript parser and interpreter on arbitrary text: every input must end
// in a result or a script error, never a crash, a hang or unbounded memory.
// A step budget stops endless loops; only side-effect-free components exist.

#include "script/components/clsDictionary.h"
#include "script/core/ComponentRegistry.h"
#include "script/vbscript/VBScriptEngine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cronsage;
    static ComponentRegistry registry = [] {
        ComponentRegistry r;
        registerScriptingComponents(r);
        return r;
    }();
    ScriptHost host;
    host.registry = &registry;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto engine = makeVBScriptEngine(host);
    engine->setStepBudget(20000);
    ScriptErrorInfo err;
    engine->addCode(text, err);
    Variant value;
    engine->eval(text, value, err);
    engine->executeStatement(text, err);
    return 0;
}
