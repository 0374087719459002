#pragma once

// What an engine may ask of the program that hosts it: the script control's
// flags, the component registry, and the user-interface and log faces. The
// engines never reach the desktop or the log but through here.

#include "script/core/RunAbort.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace cronsage {

class ComponentRegistry;
class ComponentRecorder;

struct ScriptHost {
    bool allowUI = false;       // MsgBox, InputBox, Popup; error 70 otherwise
    bool useSafeSubset = false; // refuse components that touch files, processes, network
    const ComponentRegistry* registry = nullptr;

    // MsgBox: text, title, buttons|icon flags -> the button pressed (vbOK ...).
    std::function<int(const std::u16string& text, const std::u16string& title, int flags)>
        messageBox;
    // InputBox: prompt, title, default -> the text; false when cancelled.
    std::function<bool(const std::u16string& prompt, const std::u16string& title,
                       std::u16string& text)>
        inputBox;
    // One line for the program's log (a popup without a display, for example).
    std::function<void(const std::string& utf8Line)> log;

    // When set and non-zero, a running call ends as at its time limit (error
    // 18), checked as often as the limit's clock. Written from a signal
    // handler: a lock-free atomic is all that is safe there.
    const std::atomic<int>* interrupt = nullptr;

    // The flag and the time limit of the call that runs, for components that
    // block; the engines arm it, every copy of this host shares it.
    std::shared_ptr<RunAbort> abort = std::make_shared<RunAbort>();

    // Non-null in tests: components record what they would show, play, start
    // or open instead of doing it.
    ComponentRecorder* recorder = nullptr;
};

} // namespace cronsage
