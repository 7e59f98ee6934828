// Forms of later versions of the language: the compiler refuses their
// syntax, their library functions do not exist, and their words are
// ordinary names here.
function tryCompile(src) {
  try {
    compilestring(src);
    return "compiles";
  } catch (e) {
    return e;
  }
}
foreach (src in [
  "return 1 <=> 2;",
  "local function f() {}",
  "# a comment",
  "local inc = @(a) a + 1;",
  "local t = { \"k\": 1 };",
  "const T = true;",
  "function f(...) { return vargv.len(); }",
  "local base = 1, callee = 2, rawcall = 3, __LINE__ = 4, __FILE__ = 5; return base + callee;"
]) print(tryCompile(src) + "\n");
class Base { function hello() { return "hello"; } }
class Derived extends Base { function hello() { return base.hello(); } }
try { Derived().hello(); } catch (e) { print("error: " + e + "\n"); }
try { callee(); } catch (e) { print("error: " + e + "\n"); }
local t = {};
try { t.setdelegate({}); } catch (e) { print("error: " + e + "\n"); }
try { t.getdelegate(); } catch (e) { print("error: " + e + "\n"); }
try { newthread(print).getstackinfos(0); } catch (e) { print("error: " + e + "\n"); }
try { print.getinfos(); } catch (e) { print("error: " + e + "\n"); }
