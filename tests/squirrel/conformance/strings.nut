// String literals, escapes, verbatim strings, concatenation and the string
// methods.
local s = "Hello";
print(s.len() + " " + s[1] + " " + s.toupper() + " " + s.tolower() + "\n");
print(s.slice(1, 3) + "|" + s.slice(2) + "|" + s.slice(-3) + "|" + s.slice(1, -1) + "\n");
print(s.find("l") + " " + s.find("l", 3) + " " + s.find("z") + " " + s.find("") + "\n");
print("tab\there|quote\"|back\\slash|\x41\x62|" + "a\nb" + "\n");
local v = @"verbatim ""quoted"" \n no escape
second line";
print(v + "\n");
print('A' + 1 + "\n");
print("n=" + 1 + 2 + " " + (1 + 2 + "x") + " " + ("t" + true) + " " + ("f" + 0.5) + "\n");
local c = "";
foreach (i, ch in "abc") c += i + ":" + ch.tochar() + " ";
print(c + "\n");
print(("abc" < "abd") + " " + ("b" > "abc") + " " + ("abc" == "abc") + " " + ("" < "a") + "\n");
local acc = "x";
acc += "y";
acc += 1;
print(acc + "\n");
try { print("x" * 2); } catch (e) { print("error: " + e + "\n"); }
try { print(s[10]); } catch (e) { print("error: " + e + "\n"); }
try { print(s.slice(3, 1)); } catch (e) { print("error: " + e + "\n"); }
