// An error object written as a text: JScript gives "[object Error]" for every
// kind of error, whatever its name and message; the message stays readable.
var e = new Error("boom");
AssertEqual(String(e), "[object Error]", "an Error as a text");
AssertEqual(e.toString(), "[object Error]", "toString of an Error");
AssertEqual("" + new Error(5, "five"), "[object Error]", "an Error with a number");
AssertEqual(String(new TypeError("t")), "[object Error]", "a TypeError as a text");
try { null.x; } catch (caught) {
    AssertEqual(String(caught), "[object Error]", "a caught run-time error as a text");
    AssertTrue(caught.message.length > 0, "its message stays");
}
AssertEqual(e.message, "boom", "the message");
AssertEqual(e.description, "boom", "the description");
AssertEqual(Error.prototype.toString.length, 0, "toString takes nothing");
