/*
 * Holds a sound file's name and loop settings, and plays it when the script calls PlaySound. The
 * properties only store values; playSound reads them at the time of the call, so FileName must be
 * set first. It works out how often to play, then passes the file to the recorder or to
 * playSoundFile. Failures are split in two: a file that cannot be read, and one that can be read
 * but not played.
 */
#include "script/components/clsSoundPlayer.h"

#include "base/Utf.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/VariantOps.h"
#include "script/components/modSound.h"
#include "script/core/AutomationErrors.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/VariantOps.h"

#include <array>
#include <fstream>

namespace cronsage {

namespace {

enum : DispId { kFileName = 1, kLoopEnabled, kLoopTimes, kPlaySound };

constexpr std::array kMembers{
    MemberInfo{u"FileName", kFileName, false},
    MemberInfo{u"LoopEnabled", kLoopEnabled, false},
    MemberInfo{u"LoopTimes", kLoopTimes, false},
    MemberInfo{u"PlaySound", kPlaySound, true},
};

} // namespace

std::span<const MemberInfo> clsSoundPlayer::members() const {
    return kMembers;
}

ScriptError clsSoundPlayer::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                   Variant& result) {
    bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    // Keeps size() - 1 in the puts below from wrapping around on an empty list.
    if (put && args.empty()) return ScriptError(autoErr::kWrongArgCount);
    switch (id) {
    case kFileName:
        if (put) return argText(args, args.size() - 1, fileName_);
        result = Variant::string(fileName_);
        return {};
    case kLoopEnabled:
        if (put) return argBool(args, args.size() - 1, loopEnabled_);
        result = Variant::boolean(loopEnabled_);
        return {};
    case kLoopTimes:
        if (put) return argLong(args, args.size() - 1, loopTimes_);
        result = Variant::long_(loopTimes_);
        return {};
    case kPlaySound:
        // PlaySound is a method, so an assignment to it is refused and plays nothing.
        if (put) return ScriptError(autoErr::kWrongArgCount);
        return playSound();
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

ScriptError clsSoundPlayer::playSound() {
    std::string path = utf16ToUtf8(fileName_);
    // LoopTimes counts only while LoopEnabled is true, and the result is at least 1: true with 3
    // gives 3 plays, true with 0 or -3 gives 1, and false with 5 gives 1.
    int plays = loopEnabled_ && loopTimes_ > 1 ? loopTimes_ : 1;
    // Checked before the recorder, so both kinds of run refuse an empty name.
    if (path.empty()) return failure(autoErr::kFileNotFound, u"no sound file given");
    if (host_.recorder) {
        // Still refuse what a real run would refuse: a file that cannot be read.
        if (!std::ifstream(path, std::ios::binary).good())
            return failure(autoErr::kFileNotFound, fileName_);
        host_.recorder->record("sound", {path, std::to_string(plays)});
        return {};
    }
    std::string error;
    if (!playSoundFile(path, plays, error)) {
        // Opening the file again after a failed play tells the causes apart. If it cannot be read
        // it is reported as not found; otherwise the player's own error text is passed on.
        if (!std::ifstream(path, std::ios::binary).good())
            return failure(autoErr::kFileNotFound, fileName_);
        return failure(autoErr::kInvalidCall,
                       u"cannot play " + fileName_ + u" (" + utf8ToUtf16(error) + u")");
    }
    return {};
}

} // namespace cronsage
