// Scripting.Dictionary as JScript scripts use it.

var d = new ActiveXObject("Scripting.Dictionary");
d.Add("one", 1);
d.Add("two", 2);
AssertEqual(d.Count, 2, "Count");
AssertEqual(d.Item("two"), 2, "Item reads by key");
AssertEqual(d.Exists("ONE"), false, "binary comparison by default");

var keys = new VBArray(d.Keys()).toArray();
AssertEqual(keys.join(), "one,two", "Keys in insertion order");
var total = 0;
for (var e = new Enumerator(d); !e.atEnd(); e.moveNext()) total += d.Item(e.item());
AssertEqual(total, 3, "Enumerator walks the keys");

d.Remove("one");
AssertEqual(d.Count, 1, "Remove");
d.RemoveAll();
AssertEqual(d.Count, 0, "RemoveAll");

var t = new ActiveXObject("Scripting.Dictionary");
t.CompareMode = 1;
t.Add("Key", "v");
AssertEqual(t.Exists("KEY"), true, "text comparison ignores case");
AssertEqual(t.Item("KEY"), "v", "Item in text mode ignores case");
var caught = 0;
try {
    t.Add("key", "w");
} catch (err) {
    caught = err.number & 0xFFFF;
}
AssertEqual(caught, 457, "a key that differs only in case is a duplicate in text mode");
t.Add("b", "x");
t.Remove("B");
AssertEqual(t.Count, 1, "Remove in text mode ignores case");
