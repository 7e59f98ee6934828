// The base library.
print(type(1) + " " + type("s") + " " + type(null) + " " + type([]) + " " + type(type) + "\n");
local root = getroottable();
root.added <- "via root table";
print(added + " " + ::added + "\n");
function whoami() { return callee(); }
print((whoami() == whoami) + "\n");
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
function caller() { local x = 5; return info(); }
print(caller() + "\n");
print(getstackinfos(100) + "\n");
local newroot = { print = print, marker = "new root" };
local old = setroottable(newroot);
print(compilestring("return marker;")() + "\n");
setroottable(old);
print((getroottable() == old) + "\n");
print(collectgarbage() >= 0);
print("\n");
local infos = print.getinfos();
print(infos.native + " " + infos.name + "\n");
local sinfos = caller.getinfos();
print(sinfos.native + " " + sinfos.name + " " + sinfos.parameters.len() + " " + sinfos.varargs + "\n");
print(_version_.len() > 0);
print("\n");
// seterrorhandler: the handler sees uncaught errors
seterrorhandler(function(e) { ::print("custom handler: " + e + "\n"); });
function fails() { throw "unhandled"; }
fails();
