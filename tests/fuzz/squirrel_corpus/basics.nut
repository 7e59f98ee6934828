local t = {a = 1, b = [1, 2, 3]};
foreach (k, v in t) print(k + "\n");
function f(n) { return n < 2 ? n : f(n - 1) + f(n - 2); }
print(f(10) + "\n");
