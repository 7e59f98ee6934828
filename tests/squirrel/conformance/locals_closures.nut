// Locals, scopes, free variables and variable arguments.
local a = 1;
{
  local a = 2;
  print(a + " ");
}
print(a + "\n");
local function make(n) {
  return function(x) { return x + n; };
}
local add5 = make(5), add7 = make(7);
print(add5(1) + " " + add7(1) + "\n");
// free variables are captured by value when the closure is made
local v = 10;
local f = function() { return v; };
v = 20;
print(f() + " " + v + "\n");
// explicit free variable list
local w = 3;
local g = function(k) : (w) { return k * w; };
print(g(4) + "\n");
// nested capture goes through the middle function
local outer = "outer";
local h = function() { return function() { return outer + "!"; }; };
print(h()() + "\n");
// variable arguments
function sum(...) {
  local s = 0;
  for (local i = 0; i < vargc; i++) s += vargv[i];
  return s;
}
print(sum() + " " + sum(1) + " " + sum(1, 2, 3, 4) + "\n");
function head(first, ...) { return first + "/" + vargc; }
print(head("x") + " " + head("x", 1, 2) + "\n");
// this inside functions: calls through a table pass the table
local obj = { name = "obj", function who() { return this.name; } };
print(obj.who() + "\n");
local who = obj.who;
name <- "root";
print(who() + "\n");
// bindenv fixes this
local benv = { name = "bound" };
local bound = obj.who.bindenv(benv);
print(bound() + "\n");
// call / pcall / acall
print(obj.who.call({ name = "called" }) + " " + sum.acall([null, 1, 2]) + "\n");
// functions are values
local ops = [function(a, b) { return a + b; }, function(a, b) { return a * b; }];
foreach (op in ops) print(op(3, 4) + " ");
print("\n");
// recursion through the root table
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); }
print(fact(10) + "\n");
// errors
try { make(); } catch (e) { print("error: " + e + "\n"); }
try { make(1, 2); } catch (e) { print("error: " + e + "\n"); }
try { head(); } catch (e) { print("error: " + e + "\n"); }
try { local nf = null; nf(); } catch (e) { print("error: " + e + "\n"); }
try { local n = 5; n(); } catch (e) { print("error: " + e + "\n"); }
try { vargv_missing(); } catch (e) { print("error: " + e + "\n"); }
function vv(...) { return vargv[vargc]; }
try { vv(1); } catch (e) { print("error: " + e + "\n"); }
