// Metamethods on tables (through delegates) and on class instances.
class Vec {
  x = 0; y = 0;
  constructor(ax, ay) { x = ax; y = ay; }
  function _add(o) { return Vec(x + o.x, y + o.y); }
  function _sub(o) { return Vec(x - o.x, y - o.y); }
  function _mul(k) { return Vec(x * k, y * k); }
  function _div(k) { return Vec(x / k, y / k); }
  function _modulo(k) { return Vec(x % k, y % k); }
  function _unm() { return Vec(-x, -y); }
  function _tostring() { return "(" + x + "," + y + ")"; }
  function _typeof() { return "Vec"; }
  function _cmp(o) { return (x * x + y * y) <=> (o.x * o.x + o.y * o.y); }
  function _cloned(orig) { ::print("cloned from " + orig + "\n"); }
}
local a = Vec(1, 2), b = Vec(3, 4);
print((a + b) + " " + (b - a) + " " + (a * 3) + " " + (b / 2) + " " + (b % 2) + " " + (-a) + "\n");
print(typeof a + " " + (a < b) + " " + (a > b) + " " + (a <= a) + " " + (a <=> b) + " " + (a == a) + " " + (a == Vec(1, 2)) + "\n");
local c = clone a;
print(c.tostring() + "\n");
// _get / _set on instances
class Dyn {
  store = null;
  constructor() { store = {}; }
  function _get(k) { if (k in store) return store[k]; throw "no " + k; }
  function _set(k, v) { store[k] <- v; return v; }
}
local d = Dyn();
d.foo = 42;
print(d.foo + "\n");
try { print(d.bar); } catch (e) { print("error: " + e + "\n"); }
// _call
class Functor { k = 10; function _call(self, v) { return k + v; } }
local f = Functor();
print(f(5) + "\n");
// _nexti drives foreach over an instance
class Range {
  n = 0;
  constructor(count) { n = count; }
  function _nexti(prev) { if (prev == null) return 0; return prev + 1 < n ? prev + 1 : null; }
  function _get(i) { return i * i; }
}
foreach (i, v in Range(4)) print(i + ":" + v + " ");
print("\n");
// table delegates with metamethods
local proxied = {};
local log = [];
local mt = {
  _get = function(k) { log.append("get " + k); return k.len(); },
  _set = function(k, v) { log.append("set " + k); },
  _newslot = function(k, v) { log.append("newslot " + k); rawset(k, v * 2); },
  _delslot = function(k) { log.append("delslot " + k); },
  _add = function(o) { return "added " + o; },
  _typeof = function() { return "proxy"; },
  _tostring = function() { return "<proxy>"; },
  _call = function(self, x) { return "called with " + x; },
  _unm = function() { return "negated"; },
  _cmp = function(o) { return 0; }
};
proxied.setdelegate(mt);
print(proxied.hello + " ");
proxied.thing = 1;
proxied.slot <- 21;
print(proxied.slot + " ");
delete proxied.gone;
print((proxied + 1) + " " + typeof proxied + " " + proxied + " " + proxied(7) + " " + (-proxied) + " " + (proxied <= {}) + "\n");
foreach (l in log) print(l + "; ");
print("\n");
// _cloned on a table delegate
local tmpl = { v = 1 };
tmpl.setdelegate({ _cloned = function(orig) { ::print("table cloned\n"); } });
local tc = clone tmpl;
print(tc.v + "\n");
// errors
class BadCmp { function _cmp(o) { return "x"; } }
try { BadCmp() < BadCmp(); } catch (e) { print("error: " + e + "\n"); }
class BadStr { function _tostring() { return 5; } }
try { print(BadStr()); } catch (e) { print("error: " + e + "\n"); }
try { Vec(1, 1) + 1; } catch (e) { print("error: " + e + "\n"); }
try { local p = {}; p < {}; } catch (e) { print("error: " + e + "\n"); }
local members = 0;
foreach (k, v in Vec(1, 1)) members++;
print(members + " members\n");
