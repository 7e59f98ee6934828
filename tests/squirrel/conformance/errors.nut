// Exceptions, error values, call stacks and errors across native frames.
try { throw "plain"; } catch (e) { print("caught " + e + "\n"); }
try { throw { code = 42 }; } catch (e) { print("caught table with code " + e.code + "\n"); }
try { throw 7; } catch (e) { print("caught " + typeof e + " " + e + "\n"); }
try { throw null; } catch (e) { print("caught " + e + "\n"); }
try {
  try { throw "inner"; } catch (e) { print("inner handler: " + e + "\n"); throw e + " again"; }
} catch (e) { print("outer handler: " + e + "\n"); }
function level3() { local t = {}; return t.missing; }
function level2() { return level3(); }
function level1() { try { level2(); } catch (e) { return "recovered: " + e; } }
print(level1() + "\n");
local count = 0;
for (local i = 0; i < 5; i++) { try { if (i % 2) throw i; count += 10; } catch (e) { count += e; } }
print(count + "\n");
function ret() { try { return "from try"; } catch (e) {} return "after"; }
print(ret() + "\n");
for (local i = 0; i < 3; i++) { try { if (i == 1) break; print("loop " + i + "\n"); } catch (e) {} }
try { throw "after break"; } catch (e) { print("still catching: " + e + "\n"); }
function thrower(x) { throw "thrown with " + x; }
try { callnative(thrower, 5); } catch (e) { print("through native: " + e + "\n"); }
try { callnative(function() { return callnative(thrower, 6); }); } catch (e) { print("through two natives: " + e + "\n"); }
try { throwfromnative("native says no"); } catch (e) { print("from native: " + e + "\n"); }
print(callnative(function(a, b) { return a * b; }, 6, 7) + "\n");
try { [3, 1, 2].sort(function(a, b) { return callnative(thrower, "sort"); }); } catch (e) { print("from sort: " + e + "\n"); }
try { compilestring("local x = ;"); } catch (e) { print("compile: " + e + "\n"); }
try { compilestring("x <- ("); } catch (e) { print("compile: " + e + "\n"); }
local fn = compilestring("return 1 + 2;");
print(fn() + "\n");
try { callnative(); } catch (e) { print("error: " + e + "\n"); }
try { callnative(5); } catch (e) { print("error: " + e + "\n"); }
try { "abc".slice("x"); } catch (e) { print("error: " + e + "\n"); }
try { undefinedfunction(); } catch (e) { print("error: " + e + "\n"); }
try { local n = null; n(); } catch (e) { print("error: " + e + "\n"); }
try { local n = null; n.x; } catch (e) { print("error: " + e + "\n"); }
// an uncaught error reaches the error handler with the call stack; the tail
// calls of deep() left no frames behind
function deep(n) {
  if (n == 0) return null.field;
  return deep(n - 1);
}
function start() { deep(2); }
start();
print("not reached\n");
