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

function plain() { return 1; }
var caught = 0;
try {
    plain() = 1;
} catch (e) {
    caught = e.number & 0xFFFF;
}
AssertEqual(caught, 5003, "assigning to a script function's result");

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
