// The length of the built-in functions, as the language reports them: the
// number of arguments each is written with. One table, checked before and
// after the parts loaded on first use are loaded (a date read, an HTML method).
var lengths = [
    ["String.prototype.concat",1], ["String.prototype.slice",2], ["String.prototype.substring",2],
    ["String.prototype.substr",2],
    ["String.prototype.indexOf",1], ["String.prototype.lastIndexOf",1],
    ["String.prototype.split",2], ["String.prototype.replace",2],
    ["String.prototype.match",1], ["String.prototype.search",1], ["String.prototype.charAt",1],
    ["String.prototype.charCodeAt",1],
    ["String.prototype.toLowerCase",0], ["String.prototype.toUpperCase",0],
    ["String.prototype.localeCompare",1], ["String.fromCharCode",1],
    ["Array.prototype.push",1], ["Array.prototype.concat",1], ["Array.prototype.join",1],
    ["Array.prototype.slice",2],
    ["Array.prototype.splice",2], ["Array.prototype.unshift",1], ["Array.prototype.sort",1],
    ["Array.prototype.reverse",0], ["Array.prototype.pop",0], ["Array.prototype.shift",0],
    ["Math.max",2], ["Math.min",2], ["Math.pow",2], ["Math.atan2",2], ["Math.round",1],
    ["Math.random",0], ["Math.abs",1],
    ["Date.UTC",7], ["Date",7], ["Date.parse",1], ["Date.prototype.setHours",4],
    ["Date.prototype.setMinutes",3], ["Date.prototype.setSeconds",2],
    ["Date.prototype.setMilliseconds",1], ["Date.prototype.setFullYear",3],
    ["Date.prototype.setMonth",2], ["Date.prototype.setDate",1], ["Date.prototype.setTime",1],
    ["Date.prototype.setUTCHours",4], ["Date.prototype.getTime",0], ["Date.prototype.toString",0],
    ["Date.prototype.getYear",0], ["Date.prototype.setYear",1], ["Date.prototype.getVarDate",0],
    ["parseInt",2], ["parseFloat",1], ["isNaN",1], ["isFinite",1], ["escape",1], ["unescape",1],
    ["eval",1],
    ["encodeURI",1],["encodeURIComponent",1],["decodeURI",1],["decodeURIComponent",1],
    ["Function.prototype.apply",2],["Function.prototype.call",1],["Function.prototype.toString",0],
    ["Number.prototype.toFixed",1], ["Number.prototype.toString",1],
    ["Number.prototype.toPrecision",1], ["Number.prototype.toExponential",1],
    ["RegExp.prototype.exec",1],["RegExp.prototype.test",1],["RegExp.prototype.compile",2],
    ["RegExp",2],
    ["Object.prototype.hasOwnProperty",1], ["Object.prototype.isPrototypeOf",1],
    ["Object.prototype.propertyIsEnumerable",1],
    ["String",1], ["Number",1], ["Object",1], ["Array",1], ["Function",1], ["Boolean",1],
    ["Error",1], ["TypeError",1],
    ["ActiveXObject",1],["GetObject",2],["Enumerator",1],["VBArray",1],["ScriptEngine",0],
    ["ScriptEngineMajorVersion",0],["CollectGarbage",0]
];
function CheckLengths(when) {
    for (var i = 0; i < lengths.length; i++) {
        var f = eval(lengths[i][0]);
        AssertEqual(f.length, lengths[i][1], lengths[i][0] + ".length " + when);
    }
}
CheckLengths("at the start");
// Loads the parts kept for first use.
var loaded = new Date(2020, 0, 1).toString() + "x".bold();
CheckLengths("once everything is loaded");
