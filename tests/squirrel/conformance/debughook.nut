// The debug hook: 'c' on entering a script function, 'l' before each new
// line, 'r' on returning (a tail call returns before its callee is entered).
log <- [];
function hook(type, src, line, name) { ::lastsrc <- src; ::log.append(type.tochar() + " " + name + " " + line); }
function add(a, b) {
  return a + b;
}
function viaTail(x) {
  return add(x, 1);
}
setdebughook(hook);
local s = viaTail(1);
setdebughook(null);
foreach (e in log) print(e + "\n");
print(s + " " + lastsrc + "\n");
// code compiled without line information gives no line events
enabledebuginfo(null);
local nolines = compilestring("return 5;", "nolines");
enabledebuginfo(true);
log.clear();
setdebughook(hook);
nolines();
setdebughook(null);
foreach (e in log) print(e + "\n");
// an error raised by the hook stops a script that runs too long
ticks <- 0;
function stopper(type, src, line, name) {
  if (type == 'l' && ++::ticks == 50) throw "too long";
}
setdebughook(stopper);
try {
  while (true) {
    local spin = 1;
  }
} catch (e) {
  setdebughook(null);
  print("stopped: " + e + "\n");
}
