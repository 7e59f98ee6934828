// Reference counting, release hooks, cycle collection and weak references.
local u = makeud(1);
print("made\n");
u = null;
print("after dropping the only reference\n");
{
  local scoped = makeud(2);
  local alias = scoped;
  scoped = null;
  print("one reference left\n");
  alias = 3;
}
local t = { ud = makeud(3) };
delete t.ud;
local a = [makeud(4), makeud(5)];
a.pop();
a.clear();
// a reference cycle keeps its members until the collector runs
local c1 = { name = "c1", ud = makeud(6) };
local c2 = { name = "c2", other = c1 };
c1.other <- c2;
c1 = null; c2 = null;
print("cycle dropped\n");
print("collected " + (collectgarbage() > 0) + "\n");
// instances in a cycle with their class
class Node { next = null; ud = null; }
local n1 = Node(), n2 = Node();
n1.next = n2; n2.next = n1; n1.ud = makeud(7);
n1 = null; n2 = null;
collectgarbage();
// weak references
local target = { v = 1 };
local w = target.weakref();
print(typeof w + " " + w.ref().v + "\n");
target = null;
print(w.ref() + "\n");
local wn = (5).weakref();
print(wn + "\n");
// instances of classes extending a native class release their native part
class Derived extends NativeBase {
  extra = "x";
  constructor(v) { NativeBase.constructor(v); }
  function doubled() { return nativeget() * 2; }
}
local d = Derived(21);
print(d.doubled() + " " + d.extra + " " + (d instanceof NativeBase) + "\n");
d.nativeset(5);
print(d.nativeget() + "\n");
d = null;
print("end\n");
local leftover = makeud(8);
