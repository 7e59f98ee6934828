// Generators.
function count(n) { for (local i = 0; i < n; i++) yield i; return "done"; }
local g = count(3);
print(typeof g + " " + g.getstatus() + "\n");
print(resume g); print(resume g); print(resume g);
print(" " + resume g + " " + g.getstatus() + "\n");
try { resume g; } catch (e) { print("error: " + e + "\n"); }
foreach (v in count(4)) print(v);
print("\n");
foreach (i, v in count(3)) print(i + "=" + v + " ");
print("\n");
// generator with state, locals and arguments
function fib() { local a = 0, b = 1; while (true) { yield a; local t = a + b; a = b; b = t; } }
local f = fib();
for (local i = 0; i < 10; i++) print(resume f + " ");
print("\n");
// generator closing over values and taking variable arguments
function each(...) { for (local i = 0; i < vargc; i++) yield vargv[i] * 10; }
foreach (v in each(1, 2, 3)) print(v + " ");
print("\n");
// yield inside try, exception inside the generator
function guarded() {
  try { yield 1; throw "inside"; } catch (e) { yield "caught " + e; }
  yield 3;
}
foreach (v in guarded()) print(v + "; ");
print("\n");
function failing() { yield 1; throw "generator failed"; }
local fg = failing();
print(resume fg + "\n");
try { resume fg; } catch (e) { print("error: " + e + " status " + fg.getstatus() + "\n"); }
// a generator resuming itself is an error
selfref <- null;
function selfish() { yield resume ::selfref; }
::selfref = selfish();
try { resume ::selfref; } catch (e) { print("error: " + e + "\n"); }
// nested generators
function outer() { foreach (v in count(2)) yield "o" + v; }
foreach (v in outer()) print(v + " ");
print("\n");
try { resume 5; } catch (e) { print("error: " + e + "\n"); }
