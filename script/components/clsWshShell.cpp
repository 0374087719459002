/*
 * Runs programs for a script and gives it the environment, the current directory and message
 * boxes. Run and Exec both expand %NAME% first and split the command into words afterwards. Run
 * then passes program and parameter text to clsProcessLauncher, while Exec starts the child itself
 * and returns a clsWshExec that owns it. The current directory belongs to the whole process, not
 * to this object.
 */
#include "script/components/clsWshShell.h"

#include "base/Utf.h"
#include "base/clsProcessStarter.h"
#include "base/modText.h"
#include "script/components/clsProcessLauncher.h"
#include "script/components/clsWshEnvironment.h"
#include "script/components/clsWshExec.h"
#include "script/core/AutomationErrors.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace cronsage {

namespace {

enum : DispId { kRun = 1, kExec, kExpand, kEnvironment, kCurrentDirectory, kPopup };

constexpr std::array kMembers{
    MemberInfo{u"Run", kRun, true},
    MemberInfo{u"Exec", kExec, true},
    MemberInfo{u"ExpandEnvironmentStrings", kExpand, true},
    MemberInfo{u"Environment", kEnvironment, true},
    MemberInfo{u"CurrentDirectory", kCurrentDirectory, false},
    MemberInfo{u"Popup", kPopup, true},
};

// "program arg ..." split into the program and its parameter text.
bool splitCommand(const std::u16string& command, std::u16string& program, std::u16string& params,
                  std::string& error) {
    // On success program holds the first word and params the others, quoted again. A command
    // without words fails with a text in error, which the caller shows to the script.
    std::vector<std::string> words;
    if (!SplitArguments(utf16ToUtf8(command), words, error)) return false;
    if (words.empty()) {
        error = "no program given";
        return false;
    }
    program = utf8ToUtf16(words.front());
    // Re-quote the rest so the launcher splits it back into the same words.
    std::string rest;
    // The words cp, a b and it's give the parameter text 'a b' 'it'\''s'. Quoting each word also
    // keeps an empty one, which becomes '' and would otherwise vanish.
    for (size_t i = 1; i < words.size(); ++i) {
        if (i > 1) rest += ' ';
        rest += '\'';
        for (char c : words[i])
            rest += c == '\'' ? std::string("'\\''") : std::string(1, c);
        rest += '\'';
    }
    params = utf8ToUtf16(rest);
    return true;
}

} // namespace

std::span<const MemberInfo> clsWshShell::members() const {
    return kMembers;
}

// With HOME set to /home/u, "100% of %HOME%" first pairs the % at 3 with the one at 8. " of " is
// no variable, so "100%" is kept and the search resumes at 4. Now 8 pairs with 13, and the result
// is "100% of /home/u".
std::u16string clsWshShell::expandEnvironment(std::u16string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t a = text.find(u'%', i);
        size_t b = a == std::u16string_view::npos ? a : text.find(u'%', a + 1);
        // Without a second % no name can follow, so the rest is copied as it stands.
        if (b == std::u16string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, a - i));
        std::string name = utf16ToUtf8(text.substr(a + 1, b - a - 1));
        // "%%" has an empty name and stays "%%". A variable that is set but empty is replaced by
        // nothing, since its value is not null.
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            out += utf8ToUtf16(value);
            // The search goes on behind the closing %, so a % inside the inserted value is not
            // expanded again.
            i = b + 1;
        } else {
            // Not a variable: keep the first % and look again from the second.
            out += u'%';
            i = a + 1;
        }
    }
    return out;
}

ScriptError clsWshShell::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                Variant& result) {
    bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    // CurrentDirectory is the one member that can be assigned; the cases below need not look at
    // put again.
    if (put && id != kCurrentDirectory) return ScriptError(autoErr::kWrongArgCount);
    switch (id) {
    case kRun: {
        std::u16string command, program, params;
        int32_t style = 1;
        bool wait = false;
        if (ScriptError e = argText(args, 0, command)) return e;
        if (ScriptError e = argLong(args, 1, style, true)) return e;
        if (ScriptError e = argBool(args, 2, wait, true)) return e;
        std::string error;
        // Since expansion comes before splitting, a value with blanks can become several words
        // unless the command puts quotes around it.
        if (!splitCommand(expandEnvironment(command), program, params, error))
            return failure(autoErr::kInvalidCall, utf8ToUtf16(error));
        Variant code;
        if (ScriptError e = clsProcessLauncher::run(host_, program, params, style, wait, code))
            return e;
        // Without waiting there is no exit code to give, so the script gets 0.
        result = wait ? code : Variant::long_(0);
        return {};
    }
    case kExec: {
        std::u16string command;
        if (ScriptError e = argText(args, 0, command)) return e;
        std::vector<std::string> words;
        std::string error;
        if (!SplitArguments(utf16ToUtf8(expandEnvironment(command)), words, error) || words.empty())
            return failure(autoErr::kInvalidCall,
                           utf8ToUtf16(error.empty() ? "no program given" : error));
        // The program name is copied before erase() removes it from words, which then holds only
        // the arguments.
        std::string program = words.front();
        words.erase(words.begin());
        if (host_.recorder) {
            // The fields are copied for the recorder because words is still needed for the start
            // below.
            std::vector<std::string> fields{program};
            fields.insert(fields.end(), words.begin(), words.end());
            host_.recorder->record("exec", std::move(fields));
        }
        clsChildProcess child =
            clsProcessStarter(program, std::move(words)).inputFromNull().outputToPipe().start();
        if (!child.started())
            return failure(child.startError() == ENOENT ? autoErr::kFileNotFound
                                                        : autoErr::kInvalidCall,
                           u"cannot start " + utf8ToUtf16(program));
        // The object takes over the child and shares the run's abort, so a wait in StdOut can be
        // interrupted.
        result = Variant::object(new clsWshExec(std::move(child), host_.abort));
        return {};
    }
    case kExpand: {
        std::u16string text;
        if (ScriptError e = argText(args, 0, text)) return e;
        result = Variant::string(expandEnvironment(text));
        return {};
    }
    case kEnvironment:
        result = Variant::object(new clsWshEnvironment());
        return {};
    case kCurrentDirectory: {
        // With ec the filesystem calls report errors instead of throwing them into the script
        // engine.
        std::error_code ec;
        if (put) {
            std::u16string dir;
            if (ScriptError e = argText(args, args.size() - 1, dir)) return e;
            // This moves the whole process: relative paths used afterwards, by other objects too,
            // start from the new directory.
            std::filesystem::current_path(utf16ToUtf8(dir), ec);
            if (ec) return failure(autoErr::kPathNotFound, dir);
            return {};
        }
        // If the directory cannot be determined, the path is empty and so is the string.
        result = Variant::string(utf8ToUtf16(std::filesystem::current_path(ec).string()));
        return {};
    }
    case kPopup: {
        // Checked before the arguments, so a host without UI refuses even a malformed call the
        // same way.
        if (!host_.allowUI || !host_.messageBox) return ScriptError(autoErr::kPermissionDenied);
        // The title set here is what the box shows when the script gives none.
        std::u16string text, title = u"Windows Script Host";
        int32_t seconds = 0, type = 0;
        if (ScriptError e = argText(args, 0, text)) return e;
        if (ScriptError e = argLong(args, 1, seconds, true)) return e;
        if (ScriptError e = argText(args, 2, title, true)) return e;
        if (ScriptError e = argLong(args, 3, type, true)) return e;
        result = Variant::long_(host_.messageBox(text, title, type));
        return {};
    }
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
