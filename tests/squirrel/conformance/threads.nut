// Threads (coroutines) with their own stacks.
function worker(a, b) {
  print("worker starts with " + a + " " + b + "\n");
  local got = suspend("first pause");
  print("worker woken with " + got + "\n");
  got = suspend("second pause");
  print("worker woken again with " + got + "\n");
  return "worker result";
}
local th = newthread(worker);
print(typeof th + " " + th.getstatus() + "\n");
local r = th.call(1, 2);
print("call gave " + r + ", status " + th.getstatus() + "\n");
r = th.wakeup("hello");
print("wakeup gave " + r + ", status " + th.getstatus() + "\n");
r = th.wakeup("bye");
print("wakeup gave " + r + ", status " + th.getstatus() + "\n");
// a thread can be called again once idle
function square(x) { return x * x; }
local t2 = newthread(square);
print(t2.call(5) + " " + t2.call(6) + "\n");
// threads share the root table and suspend from native code too
shared_counter <- 0;
function nativepauser() {
  for (local i = 0; i < 3; i++) { shared_counter++; nativesuspend(i); }
  return "native loop done";
}
local t3 = newthread(nativepauser);
print(t3.call() + " ");
print(t3.wakeup() + " ");
print(t3.wakeup() + " ");
print(t3.wakeup() + " " + shared_counter + "\n");
// a generator inside a thread
function gens() { foreach (v in [1, 2, 3]) { suspend(v * 100); } return 0; }
local t4 = newthread(gens);
local s = t4.call();
while (t4.getstatus() == "suspended") { print(s + " "); s = t4.wakeup(); }
print("\n");
// errors
local t5 = newthread(function() { throw "thread failure"; });
try { t5.call(); } catch (e) { print("error: " + e + "\n"); }
try { th.wakeup(1); } catch (e) { print("error: " + e + "\n"); }
local t6 = newthread(worker);
t6.call(1, 2);
try { t6.call(3, 4); } catch (e) { print("error: " + e + "\n"); }
try { newthread(5); } catch (e) { print("error: " + e + "\n"); }
try { suspend(1); } catch (e) { print("error: " + e + "\n"); }
function through_native() { return callnative(function() { return suspend(1); }); }
local t7 = newthread(through_native);
try { t7.call(); } catch (e) { print("error: " + e + "\n"); }
