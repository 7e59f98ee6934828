// Generators: yield, resume, foreach over a generator, status, errors.
function count(n) {
  for (local i = 0; i < n; i++) yield i;
  return "done";
}
local out = "";
foreach (v in count(3)) out += v;
print(out + "\n");
local g = count(2);
print(g.getstatus() + " " + (resume g) + " " + (resume g) + "\n");
foreach (v in g) print("more " + v);
print(g.getstatus() + "\n");
try { resume g; } catch (e) { print("error: " + e + "\n"); }
function evens(limit) {
  local i = 0;
  while (i < limit) {
    yield i;
    i += 2;
  }
}
foreach (idx, v in evens(7)) print(idx + ":" + v + " ");
print("\n");
function novalue() { yield; }
print((resume novalue()) + "\n");
function bad() {
  yield 1;
  throw "gen error";
}
local bg = bad();
resume bg;
try { resume bg; } catch (e) { print("caught " + e + " " + bg.getstatus() + "\n"); }
selfg <- null;
function introspect() { yield selfg.getstatus(); }
selfg = introspect();
print((resume selfg) + "\n");
// a generator keeps its locals and try blocks between resumes
function guarded() {
  local n = 0;
  try {
    yield ++n;
    yield ++n;
    throw "inside";
  } catch (e) {
    yield e + " " + n;
  }
}
local gg = guarded();
print((resume gg) + " " + (resume gg) + " " + (resume gg) + "\n");
try { resume 5; } catch (e) { print("error: " + e + "\n"); }
