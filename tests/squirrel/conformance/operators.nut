// Arithmetic, comparison, logical and bitwise operators, literals and
// precedence.
print((7 + 3) + " " + (7 - 3) + " " + (7 * 3) + " " + (6 / 3) + " " + (7 % 3) + "\n");
print((1 + 0.5) + " " + (3 - 0.5) + " " + (2 * 1.5) + " " + (1.0 / 4) + "\n");
print(typeof (1 + 2) + " " + typeof (1 + 2.0) + "\n");
// subtracting a literal is a subtraction (_sub), never an addition of the
// negated literal
local V = { function _sub(o) { return "sub " + o; }, function _add(o) { return "add " + o; } };
local v = delegate V : {};
print((v - 1) + "; " + (v + 1) + "; " + (v - 2.5) + "; " + (v - -3) + "\n");
local x = 10;
print((x - 1) + " " + (x - -1) + " " + (x-1) + "\n");
try { print("abc" - 1); } catch (e) { print("error: " + e + "\n"); }
// integer literals: decimal, octal (leading 0), hex, character
print(0753 + " " + 010 + " " + 0 + " " + 0x1F + " " + 'a' + "\n");
// comparisons give booleans; == across types is false, numbers compare by value
print((1 < 2) + " " + (2 <= 1) + " " + (1 == 1.0) + " " + ("a" < "b") + " " + (1 == "1") + " " + (null == null) + "\n");
// && and || give one of their operands
print((null && 1) + " " + (1 && 2) + " " + (null || "x") + " " + (3 || 4) + " " + (!null) + " " + (!0) + " " + (!"") + "\n");
print((5 & 3) + " " + (5 | 3) + " " + (5 ^ 3) + " " + (~5) + " " + (1 << 4) + " " + (-16 >> 2) + " " + (-16 >>> 28) + "\n");
try { print(1.5 & 1); } catch (e) { print("error: " + e + "\n"); }
// "in" binds tighter than "&&": this is 0 && ("a" in t)
local t = { a = 1 };
print(("a" in t) + " " + ("b" in t) + " " + (0 && "a" in t) + "\n");
local n = 5; n += 3; n -= 1; n *= 2; n /= 7; n %= 3;
print(n + "\n");
local k = 1; local a = k++; local b = ++k; local c = k--;
print(a + " " + b + " " + c + " " + k + "\n");
print((k > 1 ? "big" : "small") + "\n");
try { print(1 / 0); } catch (e) { print("error: " + e + "\n"); }
try { print(1 % 0); } catch (e) { print("error: " + e + "\n"); }
print(2 + 3 * 4 - 6 / 2 + "\n");
print((1 + 2 == 3) + " " + (1 | 2 + 4) + " " + (1 << 2 + 1) + "\n");
// the comma operator: each part runs, the value is the last one
local k2;
local r = (k2 = 1, k2 + 2);
local cnt = 0;
for (local i = 0, j = 10; i < j; i += 3, j -= 3) cnt++;
print(r + " " + k2 + " " + cnt + "\n");
