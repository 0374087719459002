// The language itself: what scripts written for JScript rely on.

AssertEqual(typeof hoisted, "function", "function declarations are hoisted");
function hoisted() { return 1; }

function counter() {
    var n = 0;
    return function () { return ++n; };
}
var next = counter();
next();
AssertEqual(next(), 2, "closures keep their variables");

AssertEqual([3, 1, 2].sort().join("-"), "1-2-3", "array sort and join");
AssertEqual("a,b,,c".split(",").length, 4, "split keeps empty parts");
AssertEqual("Hello".replace(/l+/g, "L"), "HeLo", "regular expressions");
AssertEqual("  pad ".replace(/^\s+|\s+$/g, ""), "pad", "trimming by expression");
AssertEqual(parseInt("0x1F", 16), 31, "parseInt with a radix");
AssertEqual((1234.5678).toFixed(2), "1234.57", "toFixed rounds");
AssertEqual(7 / 2, 3.5, "division is floating");
AssertEqual(Math.floor(-2.5), -3, "Math.floor");
AssertEqual(JSON.stringify({a: [1, "x"]}), '{"a":[1,"x"]}', "JSON");
AssertEqual("\ud83d\ude00".length, 2, "characters outside the BMP count as two units");
AssertEqual("Gr\u00fcn".toUpperCase(), "GR\u00dcN", "upper case of accented text");
AssertEqual(new Date(2024, 0, 31).getMonth(), 0, "dates in local time");
AssertEqual(String(null) + String(undefined), "nullundefined", "string conversion");
AssertEqual(1 == "1", true, "loose equality converts");
AssertEqual(1 === "1", false, "strict equality does not");

var o = {b: 2, a: 1};
var keys = [];
for (var k in o) keys.push(k);
AssertEqual(keys.join(), "b,a", "for-in keeps insertion order");

var s = 0;
outer: for (var i = 0; i < 5; i++) {
    for (var j = 0; j < 5; j++) {
        if (j == 2) continue outer;
        if (i == 3) break outer;
        s += 1;
    }
}
AssertEqual(s, 6, "labelled break and continue");

switch ("b") {
case "a":
    s = "A";
    break;
case "b":
    s = "B";
    break;
default:
    s = "?";
}
AssertEqual(s, "B", "switch on text");
