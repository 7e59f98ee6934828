// The base library.
print(type(1) + " " + type("s") + " " + type(null) + " " + type([]) + " " + type(type) + " " + type(1.5) + " " + type(true) + "\n");
local root = getroottable();
root.added <- "via root table";
print(added + " " + ::added + "\n");
assert(1 == 1);
try { assert(1 == 2); } catch (e) { print("error: " + e + "\n"); }
local code = compilestring("local a = 5; return a * 2;", "snippet");
print(code() + "\n");
local env = compilestring("return value;");
print(env.call({ value = "from env" }) + "\n");
function info() {
  local here = getstackinfos(2);
  return here.func + " line " + here.line + " src " + here.src + " local x=" + here.locals.x;
}
function caller() {
  local x = 5;
  local r = info();
  return r;
}
print(caller() + "\n");
print(getstackinfos(100) + "\n");
print((collectgarbage() >= 0) + "\n");
// the base functions take any `this`: from a method they receive the instance
class Collector { function run() { return collectgarbage() >= 0; } }
print(Collector().run() + "\n");
print(array(2, "z")[1] + " " + array(0).len() + "\n");
try { array(-1); } catch (e) { print("error: " + e + "\n"); }
print((typeof _version_) + " " + (_version_.len() > 0) + "\n");
// functions of later versions of the language do not exist
foreach (name in ["callee", "error", "setdebughook", "suspend", "newthread", "getstackinfos"])
  print(name + ":" + (name in root) + " ");
print("\n");
// seterrorhandler: the handler sees uncaught errors
seterrorhandler(function(e) { ::print("custom handler: " + e + "\n"); });
function fails() { throw "unhandled"; }
fails();
