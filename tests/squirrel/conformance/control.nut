// if/else, loops, switch, break and continue, statement separators.
local out = "";
for (local i = 0; i < 5; i++) {
  if (i == 1) continue;
  if (i == 4) break;
  out += i;
}
print(out + "\n");
local w = 0;
while (w < 3) w++;
print(w + "\n");
local d = 10;
do { d--; } while (d > 5);
print(d + "\n");
function classify(x) {
  switch (x) {
    case 1: return "one";
    case 2:
    case 3: return "two or three";
    case "s": return "string";
    default: return "other";
  }
}
print(classify(1) + ", " + classify(3) + ", " + classify("s") + ", " + classify(9) + "\n");
local log = "";
switch (2) {
  case 1: log += "a";
  case 2: log += "b";
  case 3: log += "c"; break;
  case 4: log += "d";
}
print(log + "\n");
foreach (v in [-1, 0, 1]) {
  if (v < 0) print("neg ");
  else if (v == 0) print("zero ");
  else print("pos ");
}
print("\n");
local pairs = 0;
for (local i = 0; i < 3; i++)
  for (local j = 0; j < 3; j++) {
    if (j > i) break;
    pairs++;
  }
print(pairs + "\n");
local a = 1
local b = 2
print((a + b) + "\n")
local k = 5;
switch (k) { case 2 + 3: print("five\n"); break; default: print("no\n"); }
local loops = 0;
for (;;) { if (++loops == 4) break; }
print(loops + "\n");
local total = 0;
foreach (i, v in [10, 20, 30]) {
  if (i == 1) continue;
  total += v;
}
print(total + "\n");
while (true) { local inner = 0; do { inner++; if (inner == 2) break; } while (true); print("inner " + inner + "\n"); break; }
