/*
 * Holds the parts of the JScript environment that are written in script and puts one of them, as a
 * function, on a Duktape stack. The first request for a source compiles it and keeps the bytecode
 * in a process-wide record guarded by its own mutex; later requests, from whichever heap, only
 * load those bytes. A failed compile comes back as false. The caller still has to call the pushed
 * function with its arguments. Once run, the bootstrap takes over several built-ins and asks for
 * the extras through g.__csExtras when a date text or an HTML string method is first used.
 */
#include "script/jscript/JScriptBootstrap.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace cronsage {

namespace {

// Declared ahead of its text at the end of the file because the records below need its address. It
// takes the global object as g. While it runs it reads g.__csPrepBody and g.__csSyntax into local
// variables, so both must be on the global object before the call, and replacing them later has no
// effect on it. __csItems, __csExtras, __csPut and the two error readers, __csErrorNumber and
// __csErrorDescription, are looked up at each use instead, so they need to be there only by the
// time a script reaches them.
extern const char kBootstrapSource[];
extern const char kExtrasSource[];
// Sorts direct eval calls from other uses of the name with a flag and a stack. __csArm(key) sets
// the flag and pushes false; the next read of eval clears the flag, turns the top entry to true
// and returns the built-in; __csPrep pops the entry and prepares the text only if it is true. For
// eval(eval(x)) the stack grows to two entries, and the inner __csPrep pops its own before the
// outer call takes the first. Each arming therefore needs its matching __csPrep, or later calls
// would pop the wrong entry.
extern const char kRunTimeCodeSource[];

// The bytecode of one source, compiled by the first heap of the process that
// needs it; every heap after that loads it instead of compiling again.
struct Bytecode {
    // Points at one of the static texts, so it stays valid for the life of the process. It must be
    // NUL-terminated, as the compile call takes no length.
    const char* source;
    // One mutex for each source: a thread compiling the extras does not hold up another that needs
    // the bootstrap.
    std::mutex lock;
    // Empty means not compiled yet. The bytes are written once, under the lock, and not changed
    // afterwards, which is what lets pushHostAdditions read them after the lock is released. Code
    // that cleared or refilled them would have to lock those reads too.
    std::vector<char> bytes;
};
// The records are built in place because a mutex can be neither copied nor moved. The bootstrap in
// this one keeps the native Error, Date, Function, split and exec in its closure and puts wrappers
// in their place. The three constructor wrappers share the native prototype object, so instanceof
// holds for values made by either constructor. The exec wrapper sets lastIndex without the g flag
// too: /b/.exec("abc") matches at index 1 with length 1 and leaves 2. In split, an empty match at
// the current start is skipped, so "ab" split by an empty pattern gives "a" and "b".
Bytecode gBootstrap{kBootstrapSource, {}, {}};
// The date reader in this source gathers fields token by token, then combines them. "Jan 5, 99
// 3:30 pm EST" gives month 0, the numbers 5 and 99, hour 3, minute 30, a pm mark and zone -300.
// Only 99 is 70 or more, so it is the year, 1999, and 5 is the day; pm makes the hour 15.
// Subtracting -300 minutes from 15:30 gives 20:30 UTC. Without a zone the fields are taken as
// local time. A text it cannot read goes to the engine's own parser.
Bytecode gExtras{kExtrasSource, {}, {}};
// Outside an armed read, this source's getter returns its wrapper, which prepares the text and
// evaluates it as global code. The armed read has to return the built-in itself, because the
// language gives an eval call the caller's scope only when the function called is the built-in. If
// the script has assigned its own eval, the getter returns that function and the stack entry stays
// false, so its argument arrives unprepared. __csArm ignores a call whose key differs from the one
// given to the source.
Bytecode gRunTimeCode{kRunTimeCodeSource, {}, {}};

// Runs inside duk_safe_call, with the source text as udata. Returning 1 hands the value on top,
// the bytecode buffer, to the caller as the single result it asked for; an error raised on the way
// takes that same slot.
duk_ret_t compileAndDump(duk_context* ctx, void* udata) {
    // The compile call takes the file name from the stack. The name travels with the bytecode and
    // shows up as fileName of the functions in all three sources. The bootstrap's errThrow hook
    // walks up the call stack, to depth -63 at most, and skips frames whose fileName equals its
    // BOOT text, so that a throw is blamed on the script's own line. The name given here and BOOT
    // must therefore be the same text.
    duk_push_string(ctx, kJsBootstrapName);
    // In this mode the text has to be one function expression, and the result is that function,
    // not yet called. This is why each source begins with function and ends at its closing brace,
    // with no call after it.
    duk_compile_string_filename(ctx, DUK_COMPILE_FUNCTION, static_cast<const char*>(udata));
    // Replaces the function with a buffer of its bytecode. The dump carries no surrounding scope,
    // so a source can rely only on its parameters and on globals; that is why hide, NativeDate and
    // key are handed in as arguments.
    duk_dump_function(ctx);
    return 1;
}

} // namespace

// On true, one function has been added to the top of the stack; on false, the stack is back at the
// height it had on entry. The function has not run yet: the caller passes (g) for the bootstrap,
// (g, hide, NativeDate) for the extras and (g, key) for the run-time code part.
bool pushHostAdditions(duk_context* ctx, JsAdditions which) {
    // The last arm takes every value other than Bootstrap and Extras, so a new JsAdditions value
    // would load the run-time code source until it gets an arm of its own. The record is bound by
    // reference, since the lock and the cached bytes must be the shared ones.
    Bytecode& code = which == JsAdditions::Bootstrap ? gBootstrap
                     : which == JsAdditions::Extras  ? gExtras
                                                     : gRunTimeCode;
    {
        // Held through the whole compile: when two threads ask for the same source at once, the
        // second waits, finds the bytes filled in and skips the work. The enclosing block ends the
        // lock before the loading below.
        std::lock_guard<std::mutex> guard(code.lock);
        // Checked only once the lock is held, as another thread may be filling the vector at this
        // moment.
        if (code.bytes.empty()) {
            // Protected: no Duktape error may jump past the lock.
            if (duk_safe_call(ctx, &compileAndDump, const_cast<char*>(code.source), 0, 1) !=
                DUK_EXEC_SUCCESS) {
                // With one result requested, a failed call leaves exactly one value, the error,
                // and it is dropped here. The bytes stay empty, so a later request compiles again.
                duk_pop(ctx);
                return false;
            }
            duk_size_t size = 0;
            // The pointer belongs to the buffer on this heap's stack and is good only while that
            // buffer stays there, so the copy has to come before the pop.
            const auto* data = static_cast<const char*>(duk_get_buffer_data(ctx, -1, &size));
            // The vector may fail to allocate. Catching that here lets the buffer be popped and
            // the failure reported as false, the same as a compile error.
            try {
                code.bytes.assign(data, data + size);
            } catch (...) {
                duk_pop(ctx);
                return false;
            }
            // Brings the stack back to its height on entry, so the first caller goes on exactly as
            // one that found the bytes ready.
            duk_pop(ctx);
        }
    }
    // Runs after the lock is released because these Duktape calls are not protected: a failed
    // allocation raises an engine error, which may leave by a jump that skips the guard's
    // destructor and would keep the mutex locked.
    void* buffer = duk_push_fixed_buffer(ctx, code.bytes.size());
    // Each heap gets its own copy, as loading reads from a buffer on that heap's stack and the
    // cached bytes serve all heaps.
    std::memcpy(buffer, code.bytes.data(), code.bytes.size());
    // Replaces the buffer with the function. Bytecode fits only the Duktape build that dumped it;
    // the cache lives in memory and is filled by this same process, so the two match. Storing it
    // on disk would need a check for that.
    duk_load_function(ctx);
    return true;
}

namespace {

// The JScript host additions that are easiest written in script itself. Run
// once per heap, compiled under the name kJsBootstrapName.
const char kBootstrapSource[] = R"JS(function (g) {
    var BOOT = 'cs-bootstrap';
    function hide(o, name, value) {
        Object.defineProperty(o, name, { value: value, writable: true, configurable: true });
    }
    function Enumerator(c) {
        if (!(this instanceof Enumerator)) return new Enumerator(c);
        hide(this, '_items', c === undefined ? [] : g.__csItems(c));
        hide(this, '_at', 0);
    }
    Enumerator.prototype.atEnd = function () { return this._at >= this._items.length; };
    Enumerator.prototype.item = function () { return this._items[this._at]; };
    Enumerator.prototype.moveNext = function () { if (this._at < this._items.length) this._at++; };
    Enumerator.prototype.moveFirst = function () { this._at = 0; };
    hide(g, 'Enumerator', Enumerator);

    function VBArray(a) {
        if (!(this instanceof VBArray)) return new VBArray(a);
        hide(this, '_a', a instanceof VBArray ? a._a : (Array.isArray(a) ? a : []));
    }
    VBArray.prototype.toArray = function () { return this._a.slice(); };
    VBArray.prototype.lbound = function () { return 0; };
    VBArray.prototype.ubound = function () { return this._a.length - 1; };
    VBArray.prototype.getItem = function (i) { return this._a[i]; };
    VBArray.prototype.dimensions = function () { return 1; };
    hide(g, 'VBArray', VBArray);

    // JScript's Error(number, description) and the number/description members
    // its error objects carry.
    var NativeError = Error;
    var JsError = function (a, b) {
        var e;
        if (arguments.length >= 2 || typeof a === 'number') {
            e = new NativeError(b === undefined ? '' : String(b));
            e.number = typeof a === 'number' ? a : 0;
        } else {
            e = new NativeError(a === undefined ? '' : String(a));
        }
        // Blame the line that asked for the error, not this wrapper.
        var caller = Duktape.act(-3);
        if (caller && typeof caller.lineNumber === 'number')
            Object.defineProperty(e, 'lineNumber', { value: caller.lineNumber, writable: true, configurable: true });
        return e;
    };
    // Error.length is 1, as the language has it, though it takes two.
    Object.defineProperty(JsError, 'length', { value: 1 });
    JsError.prototype = NativeError.prototype;
    NativeError.prototype.constructor = JsError;
    Object.defineProperty(NativeError.prototype, 'description', {
        get: function () { return g.__csErrorDescription(this); },
        set: function (v) { this.message = v; },
        configurable: true
    });
    Object.defineProperty(NativeError.prototype, 'number', {
        get: function () { return g.__csErrorNumber(this); },
        set: function (v) { Object.defineProperty(this, 'number', { value: v, writable: true, configurable: true }); },
        configurable: true
    });
    hide(g, 'Error', JsError);
    // An error object as a text is "[object Error]" in JScript, whatever its
    // kind, name or message: scripts read e.description or e.message.
    hide(NativeError.prototype, 'toString', function () { return '[object Error]'; });

    // split by a regular expression as JScript does it: the captured groups
    // are not spliced into the result, and an empty last field is dropped
    // ("a,b,".split(/,/) has two fields). Any other separator splits natively.
    var nativeSplit = String.prototype.split;
    var RegExpCtor = RegExp;
    hide(String.prototype, 'split', function split(separator, limit) {
        if (!(separator instanceof RegExpCtor)) return nativeSplit.apply(this, arguments);
        if (this === null || this === undefined) throw new TypeError('split called on ' + this);
        var s = String(this), out = [];
        var max = limit === undefined ? 4294967295 : limit >>> 0;
        if (max === 0) return out;
        var re = new RegExpCtor(separator.source, 'g' + (separator.ignoreCase ? 'i' : '') +
                                                  (separator.multiline ? 'm' : ''));
        var last = 0, m;
        while ((m = re.exec(s)) !== null) {
            var end = m.index + m[0].length;
            if (m[0].length === 0) {
                if (m.index >= s.length) break;
                re.lastIndex = m.index + 1;
                if (end === last) continue;
            }
            out.push(s.slice(last, m.index));
            if (out.length === max) return out;
            last = end;
        }
        if (last < s.length) out.push(s.slice(last));
        return out;
    });

    // exec and test leave lastIndex after the match on an expression without
    // the g flag too (0 when nothing matched), as JScript does.
    var nativeExec = RegExpCtor.prototype.exec;
    function exec(text) {
        var m = nativeExec.call(this, text);
        if (!this.global) this.lastIndex = m ? m.index + m[0].length : 0;
        return m;
    }
    hide(RegExpCtor.prototype, 'exec', exec);
    hide(RegExpCtor.prototype, 'test', function test(text) { return exec.call(this, text) !== null; });

    hide(g, 'ScriptEngine', function () { return 'JScript'; });
    hide(g, 'ScriptEngineMajorVersion', function () { return 5; });
    hide(g, 'ScriptEngineMinorVersion', function () { return 8; });
    hide(g, 'ScriptEngineBuildVersion', function () { return 16384; });
    hide(g, 'CollectGarbage', function () {});
    // Dates read and written in JScript's forms. The reader and the writers
    // (kJsExtras) are compiled on first use: most runs never need them, and
    // compiling them costs more than the rest of these additions.
    var NativeDate = Date;
    var extras = null;
    function load() {
        if (!extras) extras = g.__csExtras(g, hide, NativeDate);
        return extras;
    }
    function parse(text) { return load().parse(text); }
    function JsDate(a, b, c, d, e, f, ms) {
        if (!(this instanceof JsDate)) return String(new NativeDate());
        switch (arguments.length) {
        case 0: return new NativeDate();
        case 1:
            if (a instanceof NativeDate) return new NativeDate(a.getTime());
            if (typeof a === 'object' && a !== null) a = a.valueOf();
            return new NativeDate(typeof a === 'string' ? parse(a) : a);
        case 2: return new NativeDate(a, b);
        case 3: return new NativeDate(a, b, c);
        case 4: return new NativeDate(a, b, c, d);
        case 5: return new NativeDate(a, b, c, d, e);
        case 6: return new NativeDate(a, b, c, d, e, f);
        default: return new NativeDate(a, b, c, d, e, f, ms);
        }
    }
    JsDate.prototype = NativeDate.prototype;
    hide(NativeDate.prototype, 'constructor', JsDate);
    hide(JsDate, 'parse', parse);
    hide(JsDate, 'UTC', NativeDate.UTC);
    hide(JsDate, 'now', NativeDate.now);
    hide(g, 'Date', JsDate);
    hide(g, '__csNativeDate', NativeDate);
    // A stand-in that loads the real method on first call; it has the real
    // one's length (`oneArg` names the methods that take an argument).
    function lazy(o, names, oneArg) {
        for (var i = 0; i < names.length; i++)
            (function (name) {
                var call = function () {
                    load();
                    return o[name].apply(this, arguments);
                };
                hide(o, name, oneArg && oneArg.indexOf(name) >= 0
                                  ? function (v) { return call.apply(this, arguments); }
                                  : call);
            })(names[i]);
    }
    lazy(NativeDate.prototype, ['toString', 'toDateString', 'toTimeString', 'toUTCString',
                                'toGMTString', 'toLocaleString', 'toLocaleDateString',
                                'toLocaleTimeString', 'getYear', 'getVarDate']);
    lazy(String.prototype, ['anchor', 'big', 'blink', 'bold', 'fixed', 'fontcolor', 'fontsize',
                            'italics', 'link', 'small', 'strike', 'sub', 'sup'],
         ['anchor', 'fontcolor', 'fontsize', 'link']);


    // The Function constructor prepares its body as the script's own code is
    // prepared (conditional compilation, JScript's forms, the direct eval
    // calls, the steps under a budget). Every argument becomes a text once,
    // in order, as the built-in would make it.
    var RawFunction = Function, prepBody = g.__csPrepBody, apply = Reflect.apply;
    var JsFunction = function Function(body) { // one formal parameter: length 1, as the built-in
        var n = arguments.length, args = [], params = '';
        for (var i = 0; i < n; i++) args[i] = String(arguments[i]);
        for (i = 0; i < n - 1; i++) params += (i > 0 ? ',' : '') + args[i];
        args[n > 0 ? n - 1 : 0] = prepBody(params, n > 0 ? args[n - 1] : '');
        return apply(RawFunction, null, args);
    };
    JsFunction.prototype = RawFunction.prototype;
    hide(RawFunction.prototype, 'constructor', JsFunction);
    hide(g, 'Function', JsFunction);

    // Where a throw happened in the script's own code. Values that are not
    // errors carry no line, and errors raised inside these additions carry
    // one of this file; the binding reports this one instead. A throw in the
    // statement run against the script (not in its code) has no line: -1.
    //
    // A syntax error of text compiled at run time, thrown by the built-in
    // eval or Function itself, is diagnosed on the text they were handed.
    var act = Duktape.act, rawEval = g.eval, NativeSyntaxError = SyntaxError;
    var diagnose = g.__csSyntax;
    Duktape.errThrow = function (e) {
        if (e instanceof NativeSyntaxError) {
            var from = act(-3), thrower = from && from['function'];
            if (thrower === rawEval || thrower === RawFunction) diagnose(e);
        }
        for (var i = -2; i > -64; i--) {
            var a = act(i);
            if (!a) break;
            var f = a['function'];
            if (a.lineNumber > 0 && f && f.fileName !== BOOT) {
                g.__csThrowLine = f.fileName === 'statement' ? -1 : a.lineNumber;
                break;
            }
        }
        return e;
    };
    hide(g, '__csThrowLine', 0);

    // `obj.Member(args) = value` and `obj(args) = value`: the rewritten
    // source assigns to .v of this reference, which puts the member; a
    // compound assignment first reads it through the same call.
    hide(g, '__csLhs', function (o, name) {
        var args = Array.prototype.slice.call(arguments, 2);
        return {
            get v() {
                var f = name === null ? o : o[name];
                return Function.prototype.apply.call(f, name === null ? undefined : o, args);
            },
            set v(x) { g.__csPut(o, name, args, x); }
        };
    });
})JS";

// Compiled as a function of (g, hide, NativeDate) by the first date text
// read or written; returns { parse }.
const char kExtrasSource[] = R"JS(function (g, hide, NativeDate) {
    // The ES5 forms Duktape reads (ISO 8601) stay readable as a fallback.
    var nativeParse = NativeDate.parse;
    var dayNames = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
    var monthNames = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
                      'September', 'October', 'November', 'December'];
    var zones = { UTC: 0, UT: 0, GMT: 0, Z: 0, EST: -300, EDT: -240, CST: -360, CDT: -300,
                  MST: -420, MDT: -360, PST: -480, PDT: -420 };
    function pad2(n) { return n < 10 ? '0' + n : '' + n; }
    function prefixOf(word, names) {
        // Names need two letters; an ambiguous prefix takes the last match.
        var found = -1;
        if (word.length < 2) return -1;
        for (var i = 0; i < names.length; i++)
            if (names[i].toLowerCase().indexOf(word) === 0) found = i;
        return found;
    }
    function parseJs(text) {
        var s = String(text), depth = 0, clean = '';
        for (var i = 0; i < s.length; i++) {
            var c = s.charAt(i);
            if (c === '(') depth++;
            else if (c === ')' && depth > 0) depth--;
            else if (depth === 0) clean += c;
        }
        var tokens = clean.match(/[A-Za-z]+|\d+(?::\d*)+|\d+(?:[\/\-]\d+){2}|[+\-]\d+(?::\d+)?|\d+|\S/g);
        if (!tokens) return NaN;
        var year = -1, month = -1, day = -1, h = -1, mi = 0, sec = 0, ampm = 0, zone = null, nums = [];
        for (var k = 0; k < tokens.length; k++) {
            var t = tokens[k], m;
            if ((m = /^(\d+)(?::(\d*))?(?::(\d*))?$/.exec(t)) && t.indexOf(':') > 0) {
                if (h >= 0) return NaN;
                h = +m[1]; mi = m[2] ? +m[2] : 0; sec = m[3] ? +m[3] : 0;
            } else if ((m = /^(\d+)[\/\-](\d+)[\/\-](\d+)$/.exec(t))) {
                if (month >= 0) return NaN;
                month = +m[1] - 1; day = +m[2]; year = +m[3];
                if (year < 100) year += 1900;
            } else if (/^[+\-]\d+/.test(t)) {
                m = /^([+\-])(\d+)(?::(\d+))?$/.exec(t);
                var v = m[3] !== undefined ? (+m[2]) * 60 + (+m[3])
                      : m[2].length > 2 ? Math.floor(+m[2] / 100) * 60 + (+m[2]) % 100 : (+m[2]) * 60;
                if (zone === null) zone = 0;
                zone += m[1] === '-' ? -v : v;
            } else if (/^\d+$/.test(t)) {
                nums.push(+t);
            } else if (/^[A-Za-z]+$/.test(t)) {
                var w = t.toLowerCase(), u = t.toUpperCase();
                if (w === 'am' || w === 'a') ampm = 1;
                else if (w === 'pm' || w === 'p') ampm = 2;
                else if (zones.hasOwnProperty(u)) zone = (zone || 0) + zones[u];
                else if (prefixOf(w, monthNames) >= 0) {
                    if (month >= 0) return NaN;
                    month = prefixOf(w, monthNames);
                } else if (prefixOf(w, dayNames) < 0) return NaN;
            } else if (t !== ',' && t !== '.') {
                return NaN;
            }
        }
        if (month < 0) return NaN;
        if (day < 0) {
            // With a month name the other two numbers are the day and the
            // year, in either order: the year is the one from 70 up.
            if (nums.length !== 2) return NaN;
            var f = nums[0], l = nums[1];
            if ((f >= 70) === (l >= 70)) return NaN;
            if (f >= 70) { year = f; day = l; } else { year = l; day = f; }
            if (year < 100) year += 1900;
        } else if (nums.length) {
            return NaN;
        }
        if (h < 0) h = 0;
        if (ampm) {
            if (h > 12) return NaN;
            if (ampm === 1 && h === 12) h = 0;
            if (ampm === 2 && h < 12) h += 12;
        }
        if (zone === null) return new NativeDate(year, month, day, h, mi, sec).getTime();
        return NativeDate.UTC(year, month, day, h, mi, sec) - zone * 60000;
    }
    function parse(text) {
        var t = parseJs(text);
        return t === t ? t : nativeParse(String(text));
    }

    function yearText(y) { return y > 0 ? '' + y : (1 - y) + ' B.C.'; }
    function clock(h, m, s) { return pad2(h) + ':' + pad2(m) + ':' + pad2(s); }
    function zoneText(d) {
        var off = -d.getTimezoneOffset();
        if (off === 0) return 'UTC';
        var a = Math.abs(off);
        return 'UTC' + (off < 0 ? '-' : '+') + pad2(Math.floor(a / 60)) + pad2(a % 60);
    }
    function valid(d) { var t = d.getTime(); return t === t; }
    var P = NativeDate.prototype;
    function dateString(d) {
        return dayNames[d.getDay()].substr(0, 3) + ' ' + monthNames[d.getMonth()].substr(0, 3) + ' ' +
               d.getDate();
    }
    hide(P, 'toString', function () {
        if (!valid(this)) return 'NaN';
        return dateString(this) + ' ' + clock(this.getHours(), this.getMinutes(), this.getSeconds()) +
               ' ' + zoneText(this) + ' ' + yearText(this.getFullYear());
    });
    hide(P, 'toDateString', function () {
        return valid(this) ? dateString(this) + ' ' + yearText(this.getFullYear()) : 'NaN';
    });
    hide(P, 'toTimeString', function () {
        if (!valid(this)) return 'NaN';
        return clock(this.getHours(), this.getMinutes(), this.getSeconds()) + ' ' + zoneText(this);
    });
    function utcString() {
        if (!valid(this)) return 'NaN';
        return dayNames[this.getUTCDay()].substr(0, 3) + ', ' + this.getUTCDate() + ' ' +
               monthNames[this.getUTCMonth()].substr(0, 3) + ' ' + yearText(this.getUTCFullYear()) + ' ' +
               clock(this.getUTCHours(), this.getUTCMinutes(), this.getUTCSeconds()) + ' UTC';
    }
    hide(P, 'toUTCString', utcString);
    hide(P, 'toGMTString', utcString);
    function localDate(d) {
        return dayNames[d.getDay()] + ', ' + monthNames[d.getMonth()] + ' ' + pad2(d.getDate()) + ', ' +
               d.getFullYear();
    }
    function localTime(d) {
        var h = d.getHours();
        return ((h + 11) % 12 + 1) + ':' + pad2(d.getMinutes()) + ':' + pad2(d.getSeconds()) +
               (h < 12 ? ' AM' : ' PM');
    }
    hide(P, 'toLocaleString', function () {
        return valid(this) ? localDate(this) + ' ' + localTime(this) : 'NaN';
    });
    hide(P, 'toLocaleDateString', function () { return valid(this) ? localDate(this) : 'NaN'; });
    hide(P, 'toLocaleTimeString', function () { return valid(this) ? localTime(this) : 'NaN'; });
    // getVarDate: the moment as an automation date, the form components take
    // (the binding hands them a date as one). As a text it is written in the
    // regional form a component's date has; new Date(v) reads it back.
    var objectText = Object.prototype.toString;
    var VarDate = Object.create(P);
    hide(VarDate, 'toString', function toString() { return g.__csVarDateText(this.getTime()); });
    hide(P, 'getVarDate', function getVarDate() {
        if (objectText.call(this) !== '[object Date]') g.__csRaise('DateExpected');
        var d = new NativeDate(this.getTime());
        Object.setPrototypeOf(d, VarDate);
        return d;
    });

    // getYear: two digits for 1900 to 1999, the full year otherwise.
    hide(P, 'getYear', function () {
        var y = this.getFullYear();
        return y >= 1900 && y < 2000 ? y - 1900 : y;
    });

    // The string HTML methods, with upper-case tags.
    function tag(name, attr) {
        function make(text, v) {
            var open = attr[0] + (attr[1] ? ' ' + attr[1] + '="' + String(v) + '"' : '');
            return '<' + open + '>' + String(text) + '</' + attr[0] + '>';
        }
        // length 1 for the methods that take an attribute, 0 for the others
        hide(String.prototype, name, attr[1] ? function (v) { return make(this, v); }
                                             : function () { return make(this); });
    }
    tag('anchor', ['A', 'NAME']); tag('big', ['BIG']); tag('blink', ['BLINK']); tag('bold', ['B']);
    tag('fixed', ['TT']); tag('fontcolor', ['FONT', 'COLOR']); tag('fontsize', ['FONT', 'SIZE']);
    tag('italics', ['I']); tag('link', ['A', 'HREF']); tag('small', ['SMALL']);
    tag('strike', ['STRIKE']); tag('sub', ['SUB']); tag('sup', ['SUP']);
    return { parse: parse };
})JS";

// Compiled as a function of (g, key). __csPrep(callee, text) is the engine's
// native preparing function (replaced here by the one the rewritten source
// calls); the rewritten source calls __csArm(key) right before a direct eval
// call. The Function constructor prepares its body already.
const char kRunTimeCodeSource[] = R"JS(function (g, key) {
    var rawEval = g.eval, prep = g.__csPrep, armed = false;
    // One entry per direct call being made (its argument is evaluated after
    // its callee was read, and may hold direct calls of its own): whether the
    // callee is the built-in. Only its text is instrumented; a local or
    // assigned function named eval gets the argument as written.
    var calls = [];
    function fixed(o, name, value) {
        Object.defineProperty(o, name,
                              { value: value, writable: false, enumerable: false, configurable: false });
    }
    // Called by any other name than eval, the built-in evaluates global code:
    // so does this, on the instrumented text.
    var wrapper = function eval(x) { return rawEval(prep(rawEval, x)); };
    var current = wrapper;
    // One read after the arming call, made by the direct call itself, gets
    // the built-in, which then sees the caller's scope. A script that
    // assigned eval keeps its own function.
    Object.defineProperty(g, 'eval', {
        get: function () {
            if (armed && current === wrapper) {
                armed = false;
                calls[calls.length - 1] = true;
                return rawEval;
            }
            armed = false;
            return current;
        },
        set: function (v) { current = v; },
        enumerable: false, configurable: true
    });
    fixed(g, '__csArm', function (k) {
        if (k !== key) return;
        armed = true;
        calls.push(false);
    });
    // No later read may find it armed (when a local eval was called instead).
    fixed(g, '__csPrep', function (callee, x) {
        armed = false;
        return calls.pop() ? prep(rawEval, x) : x;
    });
    // Loops stay counted whatever the script assigns.
    fixed(g, '__csStep', g.__csStep);
})JS";

} // namespace

} // namespace cronsage
