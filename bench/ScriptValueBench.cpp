// The value layer under the VBScript interpreter: operators, conversions,
// texts, and the dictionary and RegExp components. Google Benchmark prints the
// time per operation.
#include "base/Utf.h"
#include "script/core/VariantOps.h"
#include "script/components/clsDictionary.h"
#include "script/vbscript/clsRegExp.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace cronsage;

// Times calls into the value layer, with inputs that stay the same prepared before the timed loop
// so that their construction is left out of the figure. The operators write into a result Variant
// that is declared outside the loop and reused, and DoNotOptimize keeps the compiler from dropping
// work whose result nothing else reads. The cases that build a text or fill a dictionary run 1,000
// steps inside one iteration and start from a new object each time. The benchmarks share no state,
// so each can run alone.
static void BM_AddInteger(benchmark::State& state) {
    Variant a = Variant::integer(12), b = Variant::integer(30), r;
    for (auto _ : state) {
        opAdd(a, b, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AddInteger);

static void BM_MulDouble(benchmark::State& state) {
    Variant a = Variant::double_(1.5), b = Variant::double_(2.25), r;
    for (auto _ : state) {
        opMul(a, b, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MulDouble);

static void BM_AddMixedLongSingle(benchmark::State& state) {
    // The operand types differ on purpose, so the time includes bringing a Long and a Single
    // together; 100000 is too large for a 16-bit Integer.
    Variant a = Variant::long_(100000), b = Variant::single(1.5f), r;
    for (auto _ : state) {
        opAdd(a, b, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AddMixedLongSingle);

static void BM_CompareStrings(benchmark::State& state) {
    // The first text is a prefix of the second: all 13 characters agree, so no early mismatch can
    // settle the order and only the length does.
    Variant a = Variant::string(std::u16string(u"administrator")),
            b = Variant::string(std::u16string(u"administrators")), r;
    for (auto _ : state) {
        opCompare(BinaryOp::Lt, a, b, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CompareStrings);

// `s = s & "x"` building a text of 1,000 characters.
static void BM_AppendConcat(benchmark::State& state) {
    Variant tail = Variant::string(std::u16string(u"x"));
    for (auto _ : state) {
        // Starts empty in every iteration; a text carried over would keep growing, and the 1,000
        // appends would no longer be the same work.
        Variant s;
        for (int i = 0; i < 1000; ++i)
            appendConcat(s, tail);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AppendConcat);

static void BM_DoubleToText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(doubleToText(1234.5678));
}
BENCHMARK(BM_DoubleToText);

static void BM_ParseDate(benchmark::State& state) {
    double d;
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDate(u"12/15/2026 1:05:00 PM", d));
}
BENCHMARK(BM_ParseDate);

static void BM_DictionaryAddAndLookUp(benchmark::State& state) {
    std::vector<Variant> keys;
    for (int i = 0; i < 1000; ++i)
        keys.push_back(Variant::string(utf8ToUtf16("key" + std::to_string(i))));
    for (auto _ : state) {
        // Adding a key twice is an error in a Scripting.Dictionary, so each iteration needs a new
        // one; creating and releasing it is part of the time.
        Ref<Dispatch> d = createDictionary();
        // The names are resolved once per dictionary, so two lookups by name are spread over 2,000
        // calls.
        const DispId add = d->getIdOfName(u"Add"), exists = d->getIdOfName(u"Exists");
        Variant r;
        for (Variant& k : keys) {
            Variant args[2] = {k, Variant::long_(1)};
            d->invoke(add, InvokeKind::Method, args, r);
        }
        for (Variant& k : keys) {
            Variant args[1] = {k};
            d->invoke(exists, InvokeKind::Method, args, r);
        }
    }
    // 1,000 adds and 1,000 lookups, every lookup for a key that was added.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_DictionaryAddAndLookUp);

static void BM_RegExpTest(benchmark::State& state) {
    Ref<Dispatch> re = createRegExp();
    Variant r, pattern = Variant::string(std::u16string(u"^\\w+@\\w+\\.com$"));
    re->invoke(re->getIdOfName(u"Pattern"), InvokeKind::PropertyPut, {&pattern, 1}, r);
    const DispId test = re->getIdOfName(u"Test");
    // Matches the whole pattern, so the time is that of a successful test.
    Variant subject = Variant::string(std::u16string(u"someone@example.com"));
    for (auto _ : state) {
        re->invoke(test, InvokeKind::Method, {&subject, 1}, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RegExpTest);

BENCHMARK_MAIN();
