// Types, typeof, truthiness, conversions, tostring, weak references and the
// size constants of the root table.
local vals = [1, 1.5, true, "s", null, {}, [], function() {}, print];
foreach (v in vals) print(typeof v + " ");
print("\n");
class C {}
function gen() { yield 1; }
print(typeof C + " " + typeof C() + " " + typeof gen() + " " + typeof newthread(gen) + " " + typeof C.weakref() + "\n");
foreach (v in [null, 0, 0.0, false, "", [], {}, 1, "0"]) print(v ? "T" : "F");
print("\n");
local i = 5, f = 3.7, b = true;
print(f.tointeger() + " " + i.tofloat() + " " + b.tointeger() + " " + false.tofloat() + " " + (65).tochar() + " " + i.tostring() + "\n");
// strings convert the number they start with
print("12abc".tointeger() + " " + "  42".tointeger() + " " + "-7".tointeger() + " " + "3.5kg".tofloat() + " " + "1.5".tointeger() + " " + "10".tofloat() + "\n");
try { "abc".tointeger(); } catch (e) { print("error: " + e + "\n"); }
print((1.5).tostring() + " " + true.tostring() + " " + null + "\n");
local t = {};
print(t.tostring().slice(0, 9) + "|" + (function() {}).tostring().slice(0, 11) + "|" + print.tostring().slice(0, 17) + "|" + [].tostring().slice(0, 9) + "\n");
// weak references: a local keeps the weakref, a slot read gives its target
local target = { v = 1 };
local w = target.weakref();
local holder = { r = w };
print(typeof w + " " + typeof holder.r + " " + holder.r.v + " " + (w.ref() == target) + " " + i.weakref() + "\n");
target = null;
print(w.ref() + " " + holder.r + "\n");
print(_intsize_ + " " + _floatsize_ + " " + _charsize_ + " " + typeof _version_ + "\n");
// clone copies containers only
try { clone 5; } catch (e) { print("error: " + e + "\n"); }
try { clone "s"; } catch (e) { print("error: " + e + "\n"); }
