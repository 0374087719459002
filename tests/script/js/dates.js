// Dates as JScript reads and writes them: the text forms Date.parse and
// new Date(text) accept, the forms the string conversions write, round trips
// through those texts, and dates passed to and from components.

function pad(n) { return n < 10 ? "0" + n : "" + n; }
// The zone part JScript writes for a date: "UTC" with the offset, if any.
function zoneOf(d) {
    var off = -d.getTimezoneOffset();
    if (off === 0) return "UTC";
    var a = Math.abs(off);
    return "UTC" + (off < 0 ? "-" : "+") + pad(Math.floor(a / 60)) + pad(a % 60);
}

var local = new Date(2024, 0, 5, 13, 5, 0);
var noonUtc = Date.UTC(2024, 0, 5, 12, 5, 0);
var readable = [
    ["1/5/2024", new Date(2024, 0, 5).getTime()],
    ["1-5-2024", new Date(2024, 0, 5).getTime()],
    ["7/20/96", new Date(1996, 6, 20).getTime()],
    ["1/5/2024 13:05:00", local.getTime()],
    ["Jan 5 2024", new Date(2024, 0, 5).getTime()],
    ["Jan 5, 2024 08:47:00", new Date(2024, 0, 5, 8, 47, 0).getTime()],
    ["5 January 2024", new Date(2024, 0, 5).getTime()],
    ["2024 Jan 5", new Date(2024, 0, 5).getTime()],
    ["January 5, 2024 1:05 PM", new Date(2024, 0, 5, 13, 5).getTime()],
    ["January 5, 2024 12:30 AM", new Date(2024, 0, 5, 0, 30).getTime()],
    ["Ju 4 1999", new Date(1999, 6, 4).getTime()],
    ["Tuesday November 9 1996", new Date(1996, 10, 9).getTime()],
    ["Jan 5 2024 (a comment (nested)) 10:11", new Date(2024, 0, 5, 10, 11).getTime()],
    ["Jan 5 2024 UTC", Date.UTC(2024, 0, 5)],
    ["Jan 5 2024 13:00 EST", Date.UTC(2024, 0, 5, 18, 0)],
    ["Jan 5 2024 12:05 GMT-0500", Date.UTC(2024, 0, 5, 17, 5)],
    ["Fri Jan 5 13:05:00 UTC+0100 2024", noonUtc],
    ["Fri, 05 Jan 2024 12:05:00 UTC", noonUtc],
    ["Fri, 5 Jan 2024 12:05:00 GMT", noonUtc],
    ["2024-01-05T12:05:00Z", noonUtc]
];
for (var i = 0; i < readable.length; i++) {
    AssertEqual(Date.parse(readable[i][0]), readable[i][1], "Date.parse(\"" + readable[i][0] + "\")");
    AssertEqual(new Date(readable[i][0]).getTime(), readable[i][1], "new Date(\"" + readable[i][0] + "\")");
}

var unreadable = ["23:15 PM Jan 5 2024", "Jan Feb 5 2024", "Jan 5 2024 1999", "Jan 5 6", "no date", ""];
for (i = 0; i < unreadable.length; i++)
    AssertTrue(isNaN(Date.parse(unreadable[i])), "Date.parse(\"" + unreadable[i] + "\") is NaN");

AssertEqual(String(local), "Fri Jan 5 13:05:00 " + zoneOf(local) + " 2024", "String(date)");
AssertEqual(local.toString(), String(local), "toString");
AssertEqual("" + local, String(local), "concatenation");
AssertEqual(local.toDateString(), "Fri Jan 5 2024", "toDateString");
AssertEqual(local.toTimeString(), "13:05:00 " + zoneOf(local), "toTimeString");
AssertEqual(new Date(noonUtc).toUTCString(), "Fri, 5 Jan 2024 12:05:00 UTC", "toUTCString");
AssertEqual(new Date(noonUtc).toGMTString(), "Fri, 5 Jan 2024 12:05:00 UTC", "toGMTString");
AssertEqual(local.toLocaleString(), "Friday, January 05, 2024 1:05:00 PM", "toLocaleString");
AssertEqual(local.toLocaleDateString(), "Friday, January 05, 2024", "toLocaleDateString");
AssertEqual(local.toLocaleTimeString(), "1:05:00 PM", "toLocaleTimeString");
AssertEqual(new Date(2024, 6, 1, 0, 7, 9).toLocaleTimeString(), "12:07:09 AM", "midnight hour");
AssertEqual(String(new Date(NaN)), "NaN", "an invalid date");
AssertTrue(/^\w{3} \w{3} \d{1,2} \d\d:\d\d:\d\d UTC([+-]\d{4})? \d+$/.test(Date()), "Date() is the text of now");

var moments = [local, new Date(1999, 11, 31, 23, 59, 59), new Date(2024, 6, 1, 0, 0, 1)];
for (i = 0; i < moments.length; i++) {
    var m = moments[i];
    AssertEqual(new Date(String(m)).getTime(), m.getTime(), "String round trip " + i);
    AssertEqual(new Date(m.toUTCString()).getTime(), m.getTime(), "toUTCString round trip " + i);
    AssertEqual(new Date(m.toLocaleString()).getTime(), m.getTime(), "toLocaleString round trip " + i);
}
AssertEqual(new Date(new Date(1234567)).getTime(), 1234567, "new Date(date) keeps milliseconds");

AssertTrue(new Date() instanceof Date, "dates are still Dates");
AssertEqual(Date.prototype.constructor, Date, "the prototype names the constructor");
AssertEqual(new Date(2024, 1, 29).getDate(), 29, "components build dates");
AssertEqual(typeof Date.now(), "number", "Date.now");
AssertEqual(new Date(1995, 0, 1).getYear(), 95, "getYear in the 1900s");
AssertEqual(new Date(2024, 0, 1).getYear(), 2024, "getYear after 1999");

var t = new ActiveXObject("Cronsage.Test");
var back = t.Echo(local);
AssertTrue(back instanceof Date, "a date passed to a component comes back a Date");
AssertEqual(back.getTime(), local.getTime(), "the same moment");
t.Value = local;
AssertEqual(String(t.Value), String(local), "a date stored in a component reads back as a date");
