try { throw "boom"; } catch (e) { print(e); }
local s = "x" + null;
local a = [];
a[10] = 1;
