// A script written for a later version of the language does not compile.
local function twice(x) { return x * 2; }
print(twice(2) + "\n");
