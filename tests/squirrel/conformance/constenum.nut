// Constants and enumerations: compile-time values in the const table.
const ANSWER = 42;
const NAME = "deep thought";
const NEG = -5;
const PI = 3.5;
enum Color { red, green, blue }
enum Mixed { a = 10, b = "str", c = 1.5 }
print(ANSWER + " " + NAME + " " + NEG + " " + PI + "\n");
print(Color.red + " " + Color.green + " " + Color.blue + "\n");
print(Mixed.a + " " + Mixed.b + " " + Mixed.c + "\n");
// a constant shadows a root slot of the same name; ::name reaches the slot
::ANSWER <- "root answer";
print(ANSWER + " " + ::ANSWER + "\n");
function usesConst() { return ANSWER + 1; }
print(usesConst() + "\n");
print(getconsttable().NAME + " " + getconsttable().Color.blue + "\n");
getconsttable().LATER <- "later";
print(compilestring("return LATER;")() + "\n");
try { compilestring("const B = true;"); } catch (e) { print("error: " + e + "\n"); }
try { compilestring("const E = 1 + 2;"); } catch (e) { print("error: " + e + "\n"); }
try { compilestring("return Color.purple;"); } catch (e) { print("error: " + e + "\n"); }
