#pragma once

// The frame of a running procedure (or of top-level code) and how a statement
// ends, as the interpreter passes them around.

#include "script/core/Variant.h"

#include <cstdint>

namespace cronsage {

struct VbsProc;
class VbsObject;

// How a statement or block ended: on, with an error pending, or leaving a
// loop or procedure.
enum class VbsFlow : uint8_t { Normal, Error, ExitDo, ExitFor, ExitProc };

struct VbsFrame {
    Variant** slots = nullptr; // one pointer per slot: ByRef parameters point elsewhere
    VbsProc* proc = nullptr;
    VbsObject* me = nullptr;
    bool resumeNext = false; // On Error Resume Next is in effect
};

} // namespace cronsage
