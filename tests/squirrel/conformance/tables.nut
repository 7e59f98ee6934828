// Tables, slots, delegates and lookup.
local t = { a = 1, ["b"] = 2, [3] = "three", function f() { return a; } };
t.c <- 4;
t["d"] <- 5;
print(t.a + " " + t.b + " " + t[3] + " " + t.c + " " + t.d + " " + t.f() + " " + t.len() + "\n");
t.a = 10;
print(t.a + "\n");
// assigning a missing slot is an error; <- creates it
try { t.nothere = 1; } catch (e) { print("error: " + e + "\n"); }
try { print(t.nothere); } catch (e) { print("error: " + e + "\n"); }
try { t[null] <- 1; } catch (e) { print("error: " + e + "\n"); }
// delete returns the value
print(delete t.d + " " + ("d" in t) + " " + t.len() + "\n");
// keys of every type
local k = {};
k[1] <- "int"; k[1.0] <- "float"; k["1"] <- "string"; k[true] <- "bool";
local arr = [];
k[arr] <- "array";
print(k[1] + " " + k[1.0] + " " + k["1"] + " " + k[true] + " " + k[arr] + " " + k.len() + "\n");
// delegates
local proto = { greet = function() { return "hello " + name; }, shared = "from base" };
local obj = { name = "obj" };
obj.setdelegate(proto);
print(obj.greet() + " " + obj.shared + " " + (obj.getdelegate() == proto) + "\n");
print(obj.rawin("shared") + " " + ("shared" in obj) + "\n");
try { obj.rawget("shared"); } catch (e) { print("error: " + e + "\n"); }
obj.rawset("x", 1);
print(obj.rawget("x") + " " + obj.rawdelete("x") + " " + obj.rawin("x") + "\n");
// slots shadow the default delegate
local lenny = { len = function() { return "own len"; } };
print(lenny.len() + "\n");
// identifiers: locals, then this, then the root table
g_value <- "root value";
local env = { g_value = "env value", function show() { return g_value; }, function showroot() { return ::g_value; } };
print(env.show() + " " + env.showroot() + "\n");
local env2 = { function show() { return g_value; } };
print(env2.show() + "\n");
// assigning an identifier found only in the root table
counter <- 0;
local env3 = { function bump() { counter = counter + 1; return counter; } };
env3.bump(); env3.bump();
print(::counter + "\n");
// clear, clone keeps the delegate
local c = clone obj;
print(c.greet() + "\n");
c.clear();
print(c.len() + "\n");
// many slots, removal while iterating
local big = {};
for (local i = 0; i < 1000; i++) big[i] <- i * 2;
local sum = 0;
foreach (key, val in big) { sum += val; if (key % 2) delete big[key]; }
print(big.len() + " " + sum + "\n");
// delegate cycles are refused
local d1 = {}, d2 = {};
d1.setdelegate(d2);
try { d2.setdelegate(d1); } catch (e) { print("error: " + e + "\n"); }
// indexing things that are not containers
try { local n = 5; n.x = 1; } catch (e) { print("error: " + e + "\n"); }
try { local n = null; print(n.x); } catch (e) { print("error: " + e + "\n"); }
try { local n = null; n.x <- 1; } catch (e) { print("error: " + e + "\n"); }
