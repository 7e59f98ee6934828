// Metamethods of classes and of table delegates.
class Vec {
  x = 0;
  y = 0;
  constructor(a, b) { x = a; y = b; }
  function _add(o) { return Vec(x + o.x, y + o.y); }
  function _sub(o) { return Vec(x - o.x, y - o.y); }
  function _mul(k) { return Vec(x * k, y * k); }
  function _div(k) { return Vec(x / k, y / k); }
  function _modulo(k) { return Vec(x % k, y % k); }
  function _unm() { return Vec(-x, -y); }
  function _tostring() { return "(" + x + "," + y + ")"; }
  function _cmp(o) { return (x + y) - (o.x + o.y); }
  function _typeof() { return "Vec"; }
}
local a = Vec(1, 2), b = Vec(3, 5);
print((a + b) + " " + (b - a) + " " + (a * 3) + " " + (b / 2) + " " + (b % 2) + " " + (-a) + "\n");
print((a < b) + " " + (a > b) + " " + (a <= Vec(2, 1)) + " " + (a == Vec(1, 2)) + " " + typeof a + " " + type(a) + "\n");
print(a);
print("\n");
local callable = delegate { function _call(orig, x) { return "called with " + x; } } : {};
print(callable(5) + "\n");
class Props {
  store = null;
  constructor() { store = {}; }
  function _get(k) { return k in store ? store[k] : "none"; }
  function _set(k, v) { store[k] <- v; return v; }
}
local pr = Props();
pr.color = "red";
print(pr.color + " " + pr.size + "\n");
class Range {
  n = 0;
  constructor(k) { n = k; }
  function _nexti(prev) {
    if (prev == null) return 0;
    if (prev + 1 < n) return prev + 1;
    return null;
  }
  function _get(i) { return i * 10; }
}
local out = "";
foreach (i, v in Range(3)) out += i + "=" + v + " ";
print(out + "\n");
local proto = { function _cloned(orig) { ::print("cloned, orig v=" + orig.v + "\n"); } };
local tt = delegate proto : { v = 1 };
local tc = clone tt;
print(tc.v + " " + (tc.parent == proto) + "\n");
local named = delegate { function _typeof() { return "Named"; }, function _tostring() { return "a named table"; } } : {};
print(typeof named + " " + named + " " + type(named) + "\n");
class BadStr { function _tostring() { return 5; } }
try { print("" + BadStr()); } catch (e) { print("error: " + e + "\n"); }
// _cmp is for two values of the same type; an instance and a number still
// order, one way round
try { print(((Vec(1, 1) < 3) != (3 < Vec(1, 1))) + "\n"); } catch (e) { print("error: " + e + "\n"); }
