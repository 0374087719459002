// Date.prototype.getVarDate: the moment as the automation date components
// take, written as a text in the regional form; new Date(v) reads it back.
var d = new Date(2026, 11, 18, 14, 5, 9);
var v = d.getVarDate();
AssertEqual(String(v), "12/18/2026 2:05:09 PM", "as a text: the regional form");
AssertEqual("" + v, "12/18/2026 2:05:09 PM", "joined to a text");
AssertEqual(new Date(v).getTime(), d.getTime(), "new Date reads it back");
AssertEqual(v - d, 0, "the same moment as a number");
AssertEqual(String(new Date(v)), String(d), "a Date made from it is written as a Date");
AssertEqual(new Date(2026, 0, 5).getVarDate() + "", "1/5/2026", "midnight has no time part");
AssertEqual(Date.prototype.getVarDate.length, 0, "takes nothing");

// A component is handed a date, and hands one back.
var t = new ActiveXObject("Cronsage.Test");
var back = t.Echo(v);
AssertTrue(back instanceof Date, "a component hands the date back as a date");
AssertEqual(back.getTime(), d.getTime(), "the same moment");

var wrong = 0;
try {
    Date.prototype.getVarDate.call({});
} catch (e) {
    wrong = e.number & 0xFFFF;
}
AssertEqual(wrong, 5006, "on an object that is no date");
