// Calls on automation objects as JScript writes them: a property put
// through a call, the default member called on the object, script objects
// handed to components, and typeof of what the binding makes callable.

var d = new ActiveXObject("Scripting.Dictionary");
d.Add("a", 1);
d.Item("a") = 2;
AssertEqual(d.Item("a"), 2, "assigning to a call puts the property");
AssertEqual(d("a"), 2, "calling the object reads its default member");
d("b") = 5;
AssertEqual(d.Item("b"), 5, "assigning to a call of the object puts the default member");
d.Item("c") = 1 + 2 * 3;
AssertEqual(d.Item("c"), 7, "the whole right side is the value");
var r = (d.Item("z") = 9);
AssertEqual(r, 9, "the assignment's value is the value put");
var holder = {dict: d};
holder.dict.Item(
    "m") = "multi";
AssertEqual(holder.dict("m"), "multi", "over a member chain and a line break");
var key = "Item";
d[key]("k2") = 3;
AssertEqual(d.Item("k2"), 3, "a member named by an index");
d.Item("n") = d.Item("a") + d("b");
AssertEqual(d.Item("n"), 7, "calls on the right side stay calls");
AssertTrue(d.Item("a") == 2 && d("b") === 5, "comparisons after a call are untouched");

// Compound assignment reads the value through the call and puts the result.
var c = new ActiveXObject("Scripting.Dictionary");
c.Item("n") = 6;
c.Item("n") += 4;
AssertEqual(c.Item("n"), 10, "+= through a call");
c.Item("n") -= 3;
AssertEqual(c.Item("n"), 7, "-=");
c.Item("n") *= 2;
AssertEqual(c.Item("n"), 14, "*=");
c.Item("n") /= 7;
AssertEqual(c.Item("n"), 2, "/=");
c.Item("n") %= 2;
AssertEqual(c.Item("n"), 0, "%=");
c("n") |= 12;
AssertEqual(c.Item("n"), 12, "|= on the default member");
c.Item("n") &= 10;
AssertEqual(c.Item("n"), 8, "&=");
c.Item("n") ^= 3;
AssertEqual(c.Item("n"), 11, "^=");
c.Item("n") <<= 2;
AssertEqual(c.Item("n"), 44, "<<=");
c.Item("n") >>= 1;
AssertEqual(c.Item("n"), 22, ">>=");
c.Item("n") = -8;
c.Item("n") >>>= 28;
AssertEqual(c.Item("n"), 15, ">>>=");
c.Item("s") = "ab";
c.Item("s") += "cd";
AssertEqual(c.Item("s"), "abcd", "+= joins text");
var before = c.Item("n")++;
AssertEqual(before, 15, "a postfix ++ gives the old value");
AssertEqual(c.Item("n"), 16, "and puts the new one");
c.Item("n")--;
AssertEqual(c.Item("n"), 15, "postfix --");
AssertEqual(++c.Item("n"), 16, "a prefix ++ gives the new value");
AssertEqual(c.Item("n"), 16, "and puts it");
if (c.Count > 0) --c.Item("n");
AssertEqual(c.Item("n"), 15, "prefix -- after a condition");
var m = 1
++c.Item("n");
AssertEqual(m, 1, "a ++ on the next line belongs to the call");
AssertEqual(c.Item("n"), 16, "which it increments");
var sum = m + +c.Item("n") - -c.Item("n");
AssertEqual(sum, 33, "signs before a call are no increments");
c.Item("n")--;
AssertEqual((c.Item("n") += 5), 20, "the compound assignment's value is the value put");
var evaluated = [];
function which(label, x) { evaluated.push(label); return x; }
which("object", c)[which("name", "Item")](which("key", "n")) += 1;
AssertEqual(evaluated.join(), "object,name,key",
            "object, member name and arguments are evaluated once");
AssertEqual(c.Item("n"), 21, "and the value is put");
AssertTrue(c.Item("n") <= 21 && c.Item("n") >= 21 && c.Item("n") != 3,
           "comparisons after a call stay comparisons");

function plain() { return 1; }
var caught = 0;
try {
    plain() = 1;
} catch (e) {
    caught = e.number & 0xFFFF;
}
AssertEqual(caught, 5003, "assigning to a script function's result");
caught = 0;
try {
    plain() += 1;
} catch (e) {
    caught = e.number & 0xFFFF;
}
AssertEqual(caught, 5003, "compound assignment to a script function's result");

var obj = {a: 1};
d.Add("obj", obj);
AssertEqual(d.Item("obj").a, 1, "a script object stored in a component keeps its members");
AssertTrue(d.Item("obj") === obj, "and is the same object");
var list = [1, 2, 3];
d.Add("list", list);
AssertTrue(d.Item("list") === list, "an array is the same array");
AssertEqual(d.Item("list").length, 3, "with its length");
d.Add("twice", function (x) { return x * 2; });
AssertEqual(d.Item("twice")(21), 42, "a function comes back callable");

var t = new ActiveXObject("Cronsage.Test");
AssertEqual(t.Add({toString: function () { return "40"; }}, 2), 42,
            "a component reads a script object's value through its default member");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var temp = fso.GetSpecialFolder(2);
AssertEqual("" + temp, temp.Path, "an object's text is its default member");
AssertEqual(String(temp), temp.Path, "String() reads the default member too");
t.Name = "named";
AssertEqual("" + t, "named", "a component's default property as its text");
var noDefault = 0;
try {
    noDefault = "" + fso;
} catch (e) {
    noDefault = e.number & 0xFFFF;
}
AssertEqual(noDefault, 438, "an object without a default member has no text");
var f = function () {};
AssertTrue(t.Echo(f) === f, "a function passes through a component unchanged");

AssertEqual(typeof d, "object", "typeof of an automation object");
AssertEqual(typeof (d), "object", "typeof of a parenthesized object");
AssertEqual(typeof new ActiveXObject("Cronsage.Test"), "object", "typeof of a new object");
AssertEqual(typeof holder.dict, "object", "typeof of a member");
AssertEqual(typeof d.Item("obj"), "object", "typeof of a call result");
AssertEqual(typeof d.Count, "number", "typeof of a property");
AssertEqual(typeof plain, "function", "typeof of a function");
AssertEqual(typeof notDeclaredAnywhere, "undefined", "typeof of an undeclared name");
AssertEqual(typeof null, "object", "typeof null");
AssertEqual(typeof "s", "string", "typeof text");

// Text compiled while the script runs is read as the script's own code is.
AssertEqual(eval("typeof d"), "object", "typeof of an automation object in eval'd text");
var viaEval = new ActiveXObject("Scripting.Dictionary");
eval("viaEval.Item('k') = 'set in eval'");
AssertEqual(viaEval.Item("k"), "set in eval", "a call assignment in eval'd text");
AssertEqual(Function("o", "return typeof o;")(viaEval), "object", "typeof in a Function body");
