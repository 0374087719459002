// Through the automation interface: the integer subtypes a component returns
// are numbers, and a component's error keeps its own number.
var t = new ActiveXObject("Cronsage.Test");

AssertEqual(t.Make(16, "-100"), -100, "a signed byte is a number");
AssertEqual(t.Make(18, "65535"), 65535, "an unsigned 16-bit is a number");
AssertEqual(t.Make(19, "4294967295"), 4294967295,
            "an unsigned 32-bit is a number past the signed range");
AssertEqual(t.Make(20, "-9007199254740991"), -9007199254740991,
            "a 64-bit value within 2^53 is exact");
AssertEqual(t.Make(20, "9007199254740993"), 9007199254740992,
            "a 64-bit value past 2^53 rounds as a number does");
AssertEqual(t.Make(21, "18446744073709551615"), 18446744073709551616,
            "an unsigned 64-bit rounds as a number does");
AssertEqual(typeof t.Make(21, "1"), "number", "typeof an unsigned 64-bit");
AssertEqual(t.Make(19, "7") + 1, 8, "arithmetic");

var caught = null;
try {
    t.Raise(0x80040007, "it broke", "Maker.Thing");
} catch (err) {
    caught = err;
}
AssertEqual(caught && caught.number, -2147221497, "a component's HRESULT is the error's number");
AssertEqual(caught && caught.description, "it broke", "its description");

caught = null;
try {
    t.Raise(53);
} catch (err) {
    caught = err;
}
AssertEqual(caught && caught.number, -2146828235, "a plain number is the run-time's facility");
