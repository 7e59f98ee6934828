// Classes, instances and inheritance.
class Animal {
  name = "animal";
  legs = 4;
  static kingdom = "animalia";
  sound = null;
  constructor(n, s) { name = n; sound = s; }
  function speak() { return name + " says " + sound; }
  function describe() { return name + " has " + legs + " legs"; }
}
class Bird extends Animal {
  legs = 2;
  constructor(n) { base.constructor(n, "tweet"); }
  function describe() { return base.describe() + " and wings"; }
  function fly() { return name + " flies"; }
}
local a = Animal("dog", "woof");
local b = Bird("robin");
print(a.speak() + "; " + a.describe() + "\n");
print(b.speak() + "; " + b.describe() + "; " + b.fly() + "\n");
print(Animal.kingdom + " " + b.kingdom + " " + Bird.legs + "\n");
print((b instanceof Bird) + " " + (b instanceof Animal) + " " + (a instanceof Bird) + "\n");
print((b.getclass() == Bird) + " " + (Bird.getbase() == Animal) + " " + (Animal.getbase() == null) + "\n");
// member defaults are shared values: a table default is the same table in every instance
class Holder { items = {}; count = 0; }
local h1 = Holder(), h2 = Holder();
h1.items.x <- 1;
h1.count = 5;
print(("x" in h2.items) + " " + h2.count + "\n");
// a class without constructor ignores the arguments of the call
class Plain { v = 1; }
print(Plain().v + " " + Plain(1, 2).v + "\n");
// adding members before instantiation, not after
class Late { }
Late.extra <- function() { return "extra"; };
Late.field <- 10;
local l = Late();
print(l.extra() + " " + l.field + "\n");
try { Late.more <- 1; } catch (e) { print("error: " + e + "\n"); }
Late.field = 20;
print(Late().field + " " + l.field + "\n");
// instances cannot get new slots
try { l.newslot <- 1; } catch (e) { print("error: " + e + "\n"); }
try { l.missing = 1; } catch (e) { print("error: " + e + "\n"); }
try { print(l.missing); } catch (e) { print("error: " + e + "\n"); }
// attributes
class Attr </ version = 2, author = "me" /> {
  </ serialize = true /> x = 1;
  </ hidden = true /> function f() {}
  y = 2;
}
print(Attr.getattributes(null).version + " " + Attr.getattributes("x").serialize + " " + Attr.getattributes("f").hidden + " " + Attr.getattributes("y") + "\n");
Attr.setattributes("y", { note = "set later" });
print(Attr.getattributes("y").note + "\n");
try { Attr.getattributes("nope"); } catch (e) { print("error: " + e + "\n"); }
// iteration over a class and an instance
class Iter { a = 1; b = 2; function m() {} }
local names = [];
foreach (k, v in Iter) names.append(k);
names.sort();
foreach (n in names) print(n + " ");
local it = Iter(); it.a = 10;
local vals = [];
foreach (k, v in it) if (typeof v != "function") vals.append(k + "=" + v);
vals.sort();
foreach (n in vals) print(n + " ");
print("\n");
// clone of an instance copies its fields
local c1 = Holder(); c1.count = 3;
local c2 = clone c1; c2.count = 4;
print(c1.count + " " + c2.count + "\n");
// class expressions and nested names
local Anon = class { function hi() { return "anon"; } };
print(Anon().hi() + "\n");
ns <- {};
class ns.Inner { function hi() { return "inner"; } }
print(ns.Inner().hi() + "\n");
// _inherited
class Tracked {
  function _inherited(attributes) { ::print("inherited by a class with " + (attributes ? attributes.tag : "no attributes") + "\n"); }
}
class Sub1 extends Tracked {}
class Sub2 extends Tracked </ tag = "tag" /> {}
// rawin / rawget / instance()
print(Animal.rawin("speak") + " " + b.rawin("fly") + " " + b.rawin("nothing") + " " + b.rawget("legs") + "\n");
local raw = Animal.instance();
print(raw.name + " " + raw.legs + "\n");
// methods are found through the class
local m = b.fly;
print(m.call(a) + "\n");
// errors
try { class Bad extends 5 {} } catch (e) { print("error: " + e + "\n"); }
try { Animal("too", "many", "args"); } catch (e) { print("error: " + e + "\n"); }
try { Animal.nosuch(); } catch (e) { print("error: " + e + "\n"); }
// calling the base constructor through call()
class Point { x = 0; y = 0; constructor(ax, ay) { x = ax; y = ay; } }
class Point3 extends Point { z = 0; constructor(ax, ay, az) { base.constructor.call(this, ax, ay); z = az; } }
local p3 = Point3(1, 2, 3);
print(p3.x + " " + p3.y + " " + p3.z + "\n");
