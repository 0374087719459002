// Automation objects from JScript: properties, methods, with, collections,
// errors raised by the object, and the JScript host additions.

var t = new ActiveXObject("cronsage.test");
AssertEqual(typeof t, "object", "an automation object is an object");
t.Value = 5;
AssertEqual(t.Value, 5, "property round trip");
t.Name = "first";
AssertEqual(t.name, "first", "member names ignore case");
AssertEqual(t.Add(2, 3), 5, "method with arguments");
AssertEqual(t.Echo("x\u00e9y"), "x\u00e9y", "text passes unchanged");
AssertEqual(t.Echo(2.5), 2.5, "fractions pass unchanged");
AssertEqual(t.Echo(true), true, "Booleans pass unchanged");
AssertEqual(t.Echo(null), null, "null passes unchanged");
AssertEqual(t.Echo(undefined), undefined, "undefined passes as empty");
AssertEqual(t.Echo(new Date(2024, 1, 29, 13, 5, 7)).getTime(), new Date(2024, 1, 29, 13, 5, 7).getTime(),
            "dates pass as dates");

with (t) {
    Value = 9;
    var seen = Value;
}
AssertEqual(seen, 9, "with reaches the object's members");
AssertEqual(t.Value, 9, "assignment inside with writes the member");

var child = new ActiveXObject("Cronsage.Test");
child.Name = "child";
t.Child = child;
AssertEqual(t.Child.Name, "child", "object properties hold objects");

var items = [];
for (var e = new Enumerator(t); !e.atEnd(); e.moveNext()) items.push(e.item());
AssertEqual(items.join(","), "1,2,3", "Enumerator walks a collection");
e.moveFirst();
AssertEqual(e.item(), 1, "moveFirst starts again");

var caught = null;
try {
    t.Fail();
} catch (err) {
    caught = err;
}
AssertTrue(caught instanceof Error, "an object's failure is an Error");
AssertEqual(caught.description, "Test failure", "its description is the object's");

caught = null;
try {
    t.NoSuchMember = 1;
} catch (err) {
    caught = err;
}
AssertEqual(caught && (caught.number & 0xFFFF), 438, "unknown members raise 438");

caught = null;
try {
    new ActiveXObject("No.Such.Thing");
} catch (err) {
    caught = err;
}
AssertEqual(caught && (caught.number & 0xFFFF), 429, "unknown names raise 429");
AssertEqual(caught && caught.number, -2146827859, "numbers are script-facility HRESULTs");

AssertEqual(new VBArray([1, 2, 3]).toArray().length, 3, "VBArray reads arrays");
AssertEqual(new VBArray([1, 2, 3]).ubound(), 2, "VBArray upper bound");
AssertEqual(ScriptEngine(), "JScript", "ScriptEngine names the language");

t = null;
child = null;
