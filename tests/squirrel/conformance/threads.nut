// Threads: call, suspend, wakeup, status, errors; suspending the main
// thread returns to the host.
function worker(a) {
  print("worker got " + a + " (" + ::th.getstatus() + ")\n");
  local b = suspend("first");
  print("worker resumed with " + b + "\n");
  local c = suspend("second");
  return "finished " + c;
}
th <- newthread(worker);
print(th.getstatus() + "\n");
print(th.call("x") + "\n");
print(th.getstatus() + "\n");
print(th.wakeup("y") + "\n");
print(th.wakeup("z") + "\n");
print(th.getstatus() + "\n");
try { th.wakeup(); } catch (e) { print("error: " + e + "\n"); }
local bad = newthread(function() { throw "thread error"; });
try { bad.call(); } catch (e) { print("caught " + e + "\n"); }
local ns = newthread(function() { local r = nativesuspend("from native"); return "got " + r; });
print(ns.call() + " " + ns.getstatus() + "\n");
print(ns.wakeup("w") + "\n");
print("main suspends\n");
suspend("bye");
print("not reached\n");
