// Points the language's manual leaves open, as the 2.2 line behaves.
//
// Ordering never fails for null, tables, arrays, instances, bools or
// closures: null comes before every other value, two values of one such type
// order by identity (one way round). Only a number with a string fails.
print((null < 1) + " " + (1 > null) + " " + (null < false) + " " + (null < "a") + "\n");
local ta = {}, tb = {}, aa = [], ab = [], fa = function() {}, fb = function() {};
class Thing {}
local ia = Thing(), ib = Thing();
print(((ta < tb) != (tb < ta)) + " " + ((aa < ab) != (ab < aa)) + " " + ((fa < fb) != (fb < fa)) + " " +
      ((ia < ib) != (ib < ia)) + " " + ((true < false) != (false < true)) + " " + (ta <= ta) + "\n");
local mixed = [3, null, 1];
mixed.sort();
print(mixed[0] + " " + mixed[1] + " " + mixed[2] + "\n");
try { print(1 < "a"); } catch (e) { print("error: " + e + "\n"); }
// a weak reference read from a container gives its target, in foreach too
local target = { name = "t" };
local warr = [target.weakref()];
local wtab = { k = target.weakref() };
foreach (v in warr) print(typeof v + " " + v.name + " ");
foreach (k, v in wtab) print(typeof v + " ");
print(typeof warr[0] + " " + typeof wtab.k + "\n");
// after an explicit value, numbering counts the members without one
enum Counted { A, B, C = 10, D }
enum Sparse { X = 5, Y, Z = "z", W }
print(Counted.A + " " + Counted.B + " " + Counted.C + " " + Counted.D + " | " +
      Sparse.X + " " + Sparse.Y + " " + Sparse.Z + " " + Sparse.W + "\n");
// _newmember sees the class body only; a member added later is just added
class Watched {
  function _newmember(k, v, a, st) { ::print("newmember " + k + "\n"); }
  x = 1;
}
Watched.y <- 2;
print(Watched.y + " " + ("x" in Watched) + "\n");
// an instance's <- for a missing slot goes to its class's _newslot
class Bag {
  extra = null;
  function _newslot(k, v) { extra = k + "=" + v; }
}
local bag = Bag();
bag.colour <- "red";
print(bag.extra + "\n");
try { Thing().colour <- "red"; } catch (e) { print("error: " + e + "\n"); }
// throw null in _get: not found, the lookup goes on (here to the root
// table); in _set: the plain error. Any other error in _get becomes the plain
// error of a missing index.
::fallback <- "from root";
class Lazy {
  function _get(k) { if (k == "known") return "computed"; throw null; }
  function _set(k, v) { throw null; }
  function read() { return fallback; }
}
local lazy = Lazy();
print(lazy.known + " " + lazy.read() + "\n");
try { print(lazy.unknown); } catch (e) { print("error: " + e + "\n"); }
try { lazy.unknown = 1; } catch (e) { print("error: " + e + "\n"); }
class Broken {
  function _get(k) { if (k == "bad") return null.field; throw "broken getter"; }
}
try { print(Broken().thing); } catch (e) { print("error: " + e + "\n"); }
try { print(Broken().bad); } catch (e) { print("error: " + e + "\n"); }
// errors inside _tostring and _cmp are ignored: the plain text, the plain order
class Moody {
  function _tostring() { throw "no text"; }
  function _cmp(o) { throw "no order"; }
}
local ma = Moody(), mb = Moody();
print(("" + ma).slice(0, 10) + "|" + ((ma < mb) != (mb < ma)) + "\n");
// foreach over an instance needs _nexti
try { foreach (k, v in Thing()) print(k); } catch (e) { print("error: " + e + "\n"); }
// setroottable and setconsttable give back the table they set
local oldroot = getroottable(), setroot = setroottable, newroot = { marker = 1 };
local gotroot = setroot(newroot);
setroot(oldroot);
local oldconsts = getconsttable(), newconsts = {};
print((gotroot == newroot) + " " + (setconsttable(newconsts) == newconsts) + "\n");
setconsttable(oldconsts);
// "in" binds tighter than && and ||
local has = { a = 1 };
print((0 && "a" in has) + " " + (1 || "b" in has) + "\n");
// throw takes any value, null included
try { throw null; } catch (e) { print(typeof e + "\n"); }
// a line event for every line a statement starts on, a bare return included
hooklines <- [];
function lines(type, src, line, name) { if (type == 'l' && name == "early") ::hooklines.append(line); }
function early(x) {
  if (x)
    return;
  return
}
setdebughook(lines);
early(true);
early(false);
setdebughook(null);
foreach (l in hooklines) print(l + " ");
print("\n");
