// Unbounded recursion fails with an error at a bounded depth instead of
// exhausting the host's stack.
function down(n) { return down(n + 1) + 1; }
try { down(0); } catch (e) { print("error: " + e + "\n"); }
// recursion through metamethods re-enters the interpreter on the C stack
class Loop { function _get(k) { return this[k]; } }
try { Loop().anything; } catch (e) { print("error: " + e + "\n"); }
// through native frames
function viaNative(n) { return callnative(viaNative, n + 1); }
try { viaNative(0); } catch (e) { print("error: " + e + "\n"); }
// through _tostring
class Str { function _tostring() { return "" + this; } }
try { print(Str()); } catch (e) { print("error: " + e + "\n"); }
// the machine keeps working afterwards
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
print(fib(15) + "\n");
// deep but bounded recursion is fine
function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }
print(depth(1000) + "\n");
// a huge allocation fails cleanly
try { local big = array(0x7FFFFFFF); } catch (e) { print("error: " + e + "\n"); }
try { local big = []; big.resize(0x40000000); } catch (e) { print("error: " + e + "\n"); }
try { local s = "x"; while (true) s += s; } catch (e) { print("error: " + e + "\n"); }
print("still alive\n");
