// Scripts run with a table of their own as `this`, whose delegate is the
// table of a parent script: definitions land in the table, and names are
// looked up in the table, then through its delegates, then in the root table.
rootname <- "from root";
local parentenv = {};
compilestring("shared <- \"from parent\"; function helper() { return \"helper sees \" + shared; }").call(parentenv);
local child = delegate parentenv : {};
compilestring(
  "local mine = \"child local\";\n" +
  "childvalue <- 1;\n" +
  "function report() { return shared + \", \" + rootname + \", \" + helper() + \", \" + childvalue; }\n" +
  "class Obj { function hello() { return \"obj of \" + shared; } }\n").call(child);
print(child.report() + "\n");
// a method's environment is its instance: the script's table is not searched
try { print(child.Obj().hello() + "\n"); } catch (e) { print("error: " + e + "\n"); }
print(("report" in parentenv) + " " + ("childvalue" in child) + " " + ("shared" in child) + " " + child.rawin("shared") + "\n");
// assigning a name the table does not have but the root table has
compilestring("rootname = \"changed\";").call(child);
print(::rootname + "\n");
// assigning a name the parentenv has changes the parentenv's slot
compilestring("shared = \"set via child\";").call(child);
print(parentenv.shared + " " + child.rawin("shared") + "\n");
try { compilestring("return nowhere;").call(child); } catch (e) { print("error: " + e + "\n"); }
try { compilestring("nowhere = 1;").call(child); } catch (e) { print("error: " + e + "\n"); }
// another root table; setroottable gives back the table it sets
local saved = getroottable();
local newroot = { print = print, marker = "new root" };
print((setroottable(newroot) == newroot) + "\n");
print(compilestring("return marker;")() + "\n");
setroottable(saved);
print((getroottable() == saved) + "\n");
