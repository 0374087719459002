// The assertion routines every JScript test file calls; the driver
// (ScriptFileTest.cpp) adds this file first and reads AssertLog and
// AssertCount after the test ran.
var AssertLog = "";
var AssertCount = 0;
function AssertEqual(actual, expected, message) {
    AssertCount++;
    if (actual !== expected && !(actual !== actual && expected !== expected))
        AssertLog += message + ": expected " + String(expected) + " (" + typeof expected + "), got " +
                     String(actual) + " (" + typeof actual + ")\n";
}
function AssertTrue(condition, message) {
    AssertCount++;
    if (!condition) AssertLog += message + ": not true\n";
}
