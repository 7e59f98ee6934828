// Constants and enumerations are resolved while compiling.
const LIMIT = 10;
const NAME = "const name";
const NEG = -3;
const RATIO = 0.5;
enum Color { Red, Green = 5, Blue }
enum Mixed { A = "a", B = 1.5 }
print(LIMIT + " " + NAME + " " + NEG + " " + RATIO + "\n");
print(Color.Red + " " + Color.Green + " " + Color.Blue + " " + Mixed.A + " " + Mixed.B + "\n");
local x = LIMIT * 2;
print(x + "\n");
function usesConst() { return LIMIT + Color.Blue; }
print(usesConst() + "\n");
// constants live in the const table, visible to later compilations
print(compilestring("return LIMIT + 1;")() + "\n");
print(getconsttable().Color.Green + "\n");
// a local shadows a constant
{
  local LIMIT = 99;
  print(LIMIT + "\n");
}
// errors
try { compilestring("enum E { A } local v = E.B;"); } catch (e) { print("error: " + e + "\n"); }
try { compilestring("const C = foo;"); } catch (e) { print("error: " + e + "\n"); }
