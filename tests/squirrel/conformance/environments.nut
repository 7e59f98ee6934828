// Scripts run with a table of their own as `this`, whose delegate is the
// table of a parent script: definitions land in the table, and names are
// looked up in the table, then through its delegates, then in the root table.
rootname <- "from root";
local parent = {};
compilestring("shared <- \"from parent\"; function helper() { return \"helper sees \" + shared; }").call(parent);
local child = {};
child.setdelegate(parent);
compilestring(
  "local mine = \"child local\";\n" +
  "childvalue <- 1;\n" +
  "function report() { return shared + \", \" + rootname + \", \" + helper() + \", \" + childvalue; }\n" +
  "class Obj { function hello() { return \"obj of \" + shared; } }\n").call(child);
print(child.report() + "\n");
// a method's environment is its instance: the script's table is not searched
try { print(child.Obj().hello() + "\n"); } catch (e) { print("error: " + e + "\n"); }
print(("report" in parent) + " " + ("childvalue" in child) + " " + ("shared" in child) + " " + child.rawin("shared") + "\n");
// assigning a name the table does not have but the root table has
compilestring("rootname = \"changed\";").call(child);
print(::rootname + "\n");
// a name found nowhere
try { compilestring("return nowhere;").call(child); } catch (e) { print("error: " + e + "\n"); }
try { compilestring("nowhere = 1;").call(child); } catch (e) { print("error: " + e + "\n"); }
