// Locals, scopes and free variables. A nested function sees the enclosing
// function's locals only through its :(...) list: copies taken when the
// closure is made and passed in on every call. Other names are looked up in
// this and then in the root table.
local x = 1;
{
  local x = 2;
  print(x + " ");
}
print(x + "\n");
function counter(start) {
  local n = start;
  return function() : (n) { return n; };
}
print(counter(5)() + "\n");
local v = 10;
local f = function() : (v) { return v; };
v = 20;
print(f() + " " + v + "\n");
// a free variable keeps the value it had when the closure was made: any
// assignment to it inside the closure is a compile error
foreach (body in ["v = v + 1;", "v += 1;", "v++;", "--v;", "return (v = 2);"]) {
  try { compilestring("local v = 1; local g = function() : (v) { " + body + " };"); }
  catch (e) { print("error: " + e + "\n"); }
}
local g = function() : (v) { local w = v; w++; return w; };
print(g() + " " + g() + " " + v + "\n");
function outer() {
  local a = "A";
  local mid = function() : (a) {
    local b = "B";
    return function() : (a, b) { return a + b; };
  };
  return mid()();
}
print(outer() + "\n");
y <- "root y";
function noList() {
  local y = "local y";
  local h = function() { return y; };
  return h();
}
print(noList() + "\n");
local fs = [];
for (local i = 0; i < 3; i++) fs.append(function() : (i) { return i; });
print(fs[0]() + "" + fs[1]() + fs[2]() + "\n");
local u;
local p = 1, q = p + 1;
print(u + " " + q + "\n");
function definer() { function inner() { return "inner"; } }
definer();
print(inner() + "\n");
function va(a, ...) {
  local s = a + ":" + vargc;
  for (local i = 0; i < vargc; i++) s += " " + vargv[i];
  return s;
}
print(va(1) + " | " + va(1, 2, 3) + "\n");
local env = { name = "env" };
local fb = (function() { return name; }).bindenv(env);
print(fb() + "\n");
function who() { return this.name; }
print(who.call({ name = "called" }) + " " + who.acall([{ name = "acalled" }]) + " " + who.pcall({ name = "pcalled" }) + "\n");
try { va(); } catch (e) { print("error: " + e + "\n"); }
try { counter(1, 2); } catch (e) { print("error: " + e + "\n"); }
// a local declared later in the enclosing function is not a free variable
local later = function() { return typeof laterlocal; };
local laterlocal = 1;
try { later(); } catch (e) { print("error: " + e + "\n"); }
try { compilestring("local function f() {}"); } catch (e) { print("error: " + e + "\n"); }
// default parameter values, evaluated on each call that leaves them out
function defaults(a, b = 10, c = a + b) { return a + " " + b + " " + c; }
print(defaults(1) + " | " + defaults(1, 2) + " | " + defaults(1, 2, 3) + "\n");
dflt <- 1;
function late(x = dflt) { return x; }
dflt = 2;
print(late() + " " + late(null) + "\n");
try { defaults(); } catch (e) { print("error: " + e + "\n"); }
try { defaults(1, 2, 3, 4); } catch (e) { print("error: " + e + "\n"); }
function gdef(n = 2) { for (local i = 0; i < n; i++) yield i; }
local gs = "";
foreach (v in gdef()) gs += v;
foreach (v in gdef(3)) gs += v;
print(gs + "\n");
try { compilestring("function f(a = 1, b) {}"); } catch (e) { print("error: " + e + "\n"); }
