// Recursion and tail calls: "return f(...)" reuses the caller's frame, so
// tail recursion and chains of tail calls run in constant stack.
function fact(n) {
  if (n <= 1) return 1;
  return n * fact(n - 1);
}
print(fact(10) + "\n");
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
print(fib(20) + "\n");
function countdown(n) {
  if (n == 0) return "done";
  return countdown(n - 1);
}
print(countdown(1000000) + "\n");
function isEven(n) {
  if (n == 0) return true;
  return isOdd(n - 1);
}
function isOdd(n) {
  if (n == 0) return false;
  return isEven(n - 1);
}
print(isEven(100001) + "\n");
function acc(n, total) {
  if (n == 0) return total;
  return acc(n - 1, total + n);
}
print(acc(60000, 0) + "\n");
local machine = {
  n = 0,
  function step(k) {
    if (k == 0) return n;
    n++;
    return this.step(k - 1);
  }
};
print(machine.step(200000) + "\n");
// a function with variable arguments takes over the frame too
function vcount(k, ...) {
  if (k == 0) return vargc;
  return vcount(k - 1, 1, 2, 3);
}
print(vcount(100000) + "\n");
// deep recursion that is not a tail call is limited
function depth(n) { return 1 + depth(n + 1); }
try { depth(0); } catch (e) { print("error: " + e + "\n"); }
// inside try a return is not a tail call, and still works
function guarded(n) {
  try {
    if (n == 0) return "guarded done";
    return guarded(n - 1);
  } catch (e) {}
}
print(guarded(100) + "\n");
