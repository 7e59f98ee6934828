// Tables: literals, slots, <- and =, delete, the raw methods, iteration.
local t = { a = 1, b = "two", [3] = "three", function f(x) { return x * 2; } };
print(t.a + " " + t.b + " " + t[3] + " " + t.f(4) + " " + t["a"] + "\n");
t.c <- 3;
print(t.len() + "\n");
try { t.d = 4; } catch (e) { print("error: " + e + "\n"); }
print(delete t.c + " " + ("c" in t) + "\n");
try { delete t.nothere; } catch (e) { print("error: " + e + "\n"); }
print(t.rawget("a") + " " + t.rawin("a") + " " + t.rawin("zz") + "\n");
t.rawset("z", 26);
print(t.z + " " + t.rawdelete("z") + " " + t.rawin("z") + " " + t.rawdelete("z") + "\n");
local n = { x = 1, y = 2, z = 3 };
local s = 0, ks = 0;
foreach (k, v in n) {
  s += v;
  ks += k.len();
}
print(s + " " + ks + "\n");
local keys = { [1] = "int", [1.5] = "float", ["1"] = "string" };
print(keys[1] + " " + keys[1.5] + " " + keys["1"] + "\n");
try { t[null] <- 1; } catch (e) { print("error: " + e + "\n"); }
gv <- 5;
print(::gv + " " + gv + "\n");
local deep = { a = { b = { c = "deep" } } };
deep.a.b.d <- "deeper";
print(deep.a.b.c + " " + deep.a.b.d + "\n");
local c = clone n;
c.x = 100;
print(n.x + " " + c.x + " " + c.len() + "\n");
n.clear();
print(n.len() + " " + c.len() + "\n");
// a slot holding a function called through the table gets the table as this
local obj = { name = "obj", function hello() { return "hello from " + name; } };
print(obj.hello() + "\n");
// table JSON style literals are not part of the language
try { compilestring("local j = { \"k\": 1 };"); } catch (e) { print("error: " + e + "\n"); }
try { compilestring("local j = { k: 1 };"); } catch (e) { print("error: " + e + "\n"); }
