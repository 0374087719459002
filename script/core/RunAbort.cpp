/*
 * Ends a blocking wait once the stop flag is set or the deadline passes. A Scope arms the shared
 * state for one call and puts the earlier state back when it is destroyed. In between, wait()
 * takes turns checking requested() and blocking for as long as nextSlice() allows.
 */
#include "script/core/RunAbort.h"

#include "script/core/AutomationErrors.h"

#include <algorithm>
#include <string>

namespace cronsage {

RunAbort::Scope::Scope(RunAbort& abort, std::chrono::milliseconds limit,
                       const std::atomic<int>* interrupt) noexcept
    : abort_(abort), armed_(abort.armed_), deadline_(abort.deadline_), interrupt_(abort.interrupt_),
      fired_(abort.fired_) {
    const bool timed = limit.count() > 0;
    abort_.armed_ = timed || interrupt;
    abort_.fired_ = false;
    abort_.interrupt_ = interrupt;
    // max() stands for "no deadline"; requested() and nextSlice() test for it before they read the
    // clock.
    abort_.deadline_ = timed ? abort_.now() + limit : Clock::time_point::max();
}

RunAbort::Scope::~Scope() {
    abort_.armed_ = armed_;
    abort_.deadline_ = deadline_;
    abort_.interrupt_ = interrupt_;
    abort_.fired_ = fired_;
}

bool RunAbort::requested() const {
    if (!armed_) return false;
    if (interrupt_ && interrupt_->load(std::memory_order_relaxed) != 0) return true;
    return deadline_ != Clock::time_point::max() && now() >= deadline_;
}

ScriptError RunAbort::interrupted() {
    fired_ = true;
    return ScriptError(autoErr::kUserInterrupt,
                       std::u16string(automationErrorText(autoErr::kUserInterrupt)));
}

std::chrono::milliseconds RunAbort::nextSlice() const {
    if (!armed_) return std::chrono::milliseconds(-1);
    if (deadline_ == Clock::time_point::max()) return kSlice;
    // Wake at the deadline rather than up to a slice after it.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now());
    // Rounding up keeps a remainder of 0.4 ms from becoming a busy loop of zero timeouts: it waits
    // 1 ms. With 120 ms left the result is one 50 ms slice, and a deadline already past gives 0.
    return std::clamp(left, std::chrono::milliseconds(0), kSlice);
}

ScriptError RunAbort::wait(const std::function<bool(std::chrono::milliseconds timeout)>& waitOnce) {
    for (;;) {
        // Checked before the first round too, so a stop that is already requested ends the wait
        // without calling waitOnce.
        if (requested()) return interrupted();
        if (waitOnce(nextSlice())) return {};
    }
}

void RunAbort::setClock(std::function<Clock::time_point()> now) {
    now_ = std::move(now);
}

} // namespace cronsage
