// Literals, types and conversions.
print(typeof null + " " + typeof 1 + " " + typeof 1.5 + " " + typeof true + " " + typeof "s" + "\n");
print(typeof {} + " " + typeof [] + " " + typeof print + " " + typeof function() {} + "\n");
class C {}
print(typeof C + " " + typeof C() + " " + typeof C.weakref() + "\n");
print(0x10 + " " + 0xFFFFFFFF + " " + 'a' + " " + '\n' + "\n");
print(1e3 + " " + 2.5e-1 + " " + 1.0 + " " + 0.1 + "\n");
// 32-bit integers wrap around
print((2147483647 + 1) + " " + (-2147483647 - 1 - 1) + " " + (65536 * 65536) + "\n");
print((0x7FFFFFFF * 2) + " " + (-(-2147483647 - 1)) + "\n");
// 32-bit floats
print((16777216.0 + 1.0) + " " + (1.0 / 3) + "\n");
print("tab[\t] quote[\"] back[\\] hex[\x41] nul-free\n");
print(@"verbatim \n ""quoted""" + "\n");
print(@"multi
line" + "\n");
print((10).tofloat() + " " + (3.9).tointeger() + " " + (-3.9).tointeger() + " " + (65).tochar() + "\n");
print("42".tointeger() + 1 + " " + "2.5".tofloat() * 2 + " " + " 7 ".tointeger() + "\n");
print(true.tointeger() + " " + false.tofloat() + " " + (1.5).tostring() + "\n");
print((null == null) + " " + (1 == 1.0) + " " + (0 == false) + " " + ("a" == "a") + "\n");
local t = {};
print((t == t) + " " + ({} == {}) + "\n");
// truthiness
foreach (v in [null, 0, 0.0, false, "", [], 1, -1]) print(v ? "T" : "F");
print("\n");
try { print("abc".tointeger()); } catch (e) { print("error: " + e + "\n"); }
try { print("1x".tofloat()); } catch (e) { print("error: " + e + "\n"); }
