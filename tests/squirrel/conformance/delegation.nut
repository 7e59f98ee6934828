// Delegation: the delegate expression, the parent pseudo-slot, reads and
// assignments through delegates and the table metamethods. ("base" is an
// ordinary name.)
local base = { greet = "hello", count = 0, function describe() { return "I am " + name; } };
local obj = delegate base : { name = "obj" };
print(obj.greet + " " + obj.describe() + "\n");
print((obj.parent == base) + " " + (base.parent == null) + " " + ("greet" in obj) + " " + obj.rawin("greet") + "\n");
// = on a slot only the delegate has assigns it in the delegate
obj.count = 5;
print(base.count + " " + obj.rawin("count") + "\n");
// <- creates the slot in the table itself
obj.count <- 9;
print(base.count + " " + obj.count + " " + obj.rawin("count") + "\n");
base.total <- 0;
base.add <- function(n) { total = total + n; return total; };
print(obj.add(3) + " " + base.total + " " + obj.rawin("total") + "\n");
local top = { level = "top" };
local mid = delegate top : {};
local leaf = delegate mid : {};
print(leaf.level + "\n");
leaf.level = "changed";
print(top.level + " " + mid.rawin("level") + "\n");
delegate null : leaf;
print(leaf.parent + "\n");
try { print(leaf.level); } catch (e) { print("error: " + e + "\n"); }
try {
  delegate leaf : top;
  delegate top : leaf;
} catch (e) { print("error: " + e + "\n"); }
delegate null : top;
try { delegate base : [1]; } catch (e) { print("error: " + e + "\n"); }
try { delegate 1 : {}; } catch (e) { print("error: " + e + "\n"); }
try { print([].parent); } catch (e) { print("error: " + e + "\n"); }
// _get and _set of the delegate handle missing slots; throw null in _get
// means "not found": the plain missing-index error. Inside them a bare name
// is looked up through this (and so _get): ::print reaches the root directly.
local dyn = delegate {
  function _get(k) { if (k == "magic") return 42; throw null; }
  function _set(k, v) { ::print("set " + k + " = " + v + "\n"); return v; }
} : {};
print(dyn.magic + "\n");
try { print(dyn.other + "\n"); } catch (e) { print("thrown: " + e + "\n"); }
dyn.anything = 7;
print(dyn.rawin("anything") + "\n");
// _newslot replaces the creation of a missing slot; _delslot replaces delete
local ns = delegate { function _newslot(k, v) { print("newslot " + k + " " + v + "\n"); } } : {};
ns.fresh <- 1;
print(ns.rawin("fresh") + "\n");
local ds = delegate { function _delslot(k) { print("delslot " + k + "\n"); } } : { gone = 1 };
delete ds.gone;
print(ds.rawin("gone") + "\n");
// a delegate's methods see the original table as this
local animal = { function speak() { return sound + "!"; } };
local dog = delegate animal : { sound = "woof" };
print(dog.speak() + "\n");
// parent is a keyword: not usable as a slot name
try { compilestring("local p = { parent = 1 };"); } catch (e) { print("error: " + e + "\n"); }
