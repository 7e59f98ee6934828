// Statements.
for (local i = 0; i < 5; i++) {
  if (i == 1) continue;
  if (i == 4) break;
  print(i);
}
print("\n");
local n = 0;
while (true) { n++; if (n > 3) break; }
print(n + "\n");
local m = 10;
do { m--; } while (m > 5);
print(m + "\n");
do print("once\n"); while (false);
// nested loops: break leaves the inner one
for (local i = 0; i < 3; i++) {
  for (local j = 0; j < 3; j++) {
    if (j == 1) break;
    print(i + "" + j + " ");
  }
}
print("\n");
// continue in while
local k = 0;
while (k < 6) { k++; if (k % 2) continue; print(k); }
print("\n");
// if / else chains
foreach (x in [1, 5, 10]) {
  if (x < 3) print("small ");
  else if (x < 7) print("medium ");
  else print("large ");
}
print("\n");
// switch: fall through, default, strings, break inside loop
function sw(x) {
  local r = "";
  switch (x) {
    case 1: r += "one ";
    case 2: r += "two "; break;
    case "s": r += "string "; break;
    case 3 + 1: r += "four "; break;
    default: r += "default ";
  }
  return r;
}
print(sw(1) + "|" + sw(2) + "|" + sw("s") + "|" + sw(4) + "|" + sw(9) + "\n");
for (local i = 0; i < 4; i++) {
  switch (i) {
    case 1: continue;
    case 2: break;
    default: print("d" + i);
  }
  print("i" + i + " ");
}
print("\n");
// foreach over table (order is not defined: sort the keys), array, string
local t = { a = 1, b = 2, c = 3 };
local keys = [];
foreach (key, val in t) keys.append(key + "=" + val);
keys.sort();
foreach (s in keys) print(s + " ");
print("\n");
foreach (idx, val in ["x", "y"]) print(idx + ":" + val + " ");
foreach (ch in "hi") print(ch + " ");
foreach (i, ch in "ok") print(i + ":" + ch.tochar() + " ");
print("\n");
// empty bodies and semicolons
for (;;) break;
;;
if (1) {} else {}
function early(x) { if (x) return "early"; return; }
print(early(1) + " " + early(0) + "\n");
// errors
try { foreach (x in 5) print(x); } catch (e) { print("error: " + e + "\n"); }
try { foreach (x in null) print(x); } catch (e) { print("error: " + e + "\n"); }
