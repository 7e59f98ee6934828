// Classes and instances: constructors, inheritance, base calls through the
// class object (which run with the caller's this), statics, cloning.
class Foo {
  name = "foo";
  constructor(n) { name = n; }
  function DoSomething() { return "I'm the base"; }
  function DoIt() { return DoSomething(); }
  function getname() { return name; }
}
class SuperFoo extends Foo {
  constructor(n) { ::Foo.constructor(n + "!"); }
  function DoSomething() { return "I'm the derived"; }
  function DoIt() { return "super: " + ::Foo.DoIt(); }
}
local f = Foo("a"), s = SuperFoo("b");
print(f.DoIt() + " | " + s.DoIt() + " | " + f.getname() + " " + s.getname() + "\n");
// without :: the base class is found in the root table the same way
class Derived2 extends Foo {
  function DoIt() { return "d2 " + Foo.DoIt(); }
  function DoSomething() { return "d2 something"; }
}
print(Derived2("c").DoIt() + "\n");
try { Foo.extra <- 1; } catch (e) { print("error: " + e + "\n"); }
try { Foo.name = "changed"; } catch (e) { print("error: " + e + "\n"); }
// members and the constructor added at top level before the first instance
class Point { x = 0; y = 0; }
function Point::constructor(a, b) { x = a; y = b; }
function Point::sum() { return x + y; }
Point.z <- 5;
local p = Point(3, 4);
print(p.sum() + " " + p.x + " " + p.z + "\n");
print((s instanceof Foo) + " " + (f instanceof SuperFoo) + " " + (s.getclass() == SuperFoo) + " " + (SuperFoo.parent == Foo) + " " + (Foo.parent == null) + "\n");
try { f.newfield <- 1; } catch (e) { print("error: " + e + "\n"); }
try { f.nofield = 1; } catch (e) { print("error: " + e + "\n"); }
local raw = Foo.instance();
print(raw.name + "\n");
class Bag { items = []; function add(x) { items.append(x); } }
local b1 = Bag(), b2 = Bag();
b1.add(1);
print(b2.items.len() + "\n");
class Counter {
  static kind = "counter";
  n = 0;
  function inc() { n++; return this; }
}
local c = Counter();
c.inc().inc();
print(c.n + " " + Counter.kind + " " + c.kind + "\n");
class Sheep { id = 0; constructor(i) { id = i; } function _cloned(o) { id = o.id + 100; } }
local dolly = clone Sheep(1);
print(dolly.id + "\n");
class A { v = 1; constructor() { v = 10; } }
class B extends A { constructor() {} }
print(A().v + " " + B().v + "\n");
try { Foo(); } catch (e) { print("error: " + e + "\n"); }
class Outer.Inner {}
