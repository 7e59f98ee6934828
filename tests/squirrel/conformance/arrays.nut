// Arrays: literals, indexing, the array methods, sorting, cloning.
function join(arr) {
  local s = "";
  foreach (i, v in arr) s += (i ? "," : "") + v;
  return s;
}
local a = [1, 2, 3];
a.append(4);
a.push(5);
print(a.len() + " " + a.top() + " " + a.pop() + " " + a.len() + "\n");
a.insert(0, 0);
print(a.remove(2) + " " + join(a) + "\n");
a.extend([5, 6]);
print(join(a) + "\n");
a.reverse();
print(join(a) + "\n");
a.sort();
print(join(a) + "\n");
a.sort(function(x, y) { return y - x; });
print(join(a) + "\n");
print(join(a.slice(1, 3)) + " " + join(a.slice(-2)) + "\n");
a.resize(2);
print(join(a) + "\n");
a.resize(4, "x");
print(join(a) + "\n");
local b = array(3, 0);
b[1] = 7;
print(join(b) + " " + array(2)[0] + "\n");
a.clear();
print(a.len() + "\n");
local orig = [1, [2]];
local cp = clone orig;
cp[0] = 9;
cp[1][0] = 8;
print(orig[0] + " " + orig[1][0] + "\n");
local sum = 0;
foreach (v in [1, 2, 3]) sum += v;
print(sum + " " + [[1, 2], [3]][1][0] + " " + ["a", "b"].len() + "\n");
try { a[5]; } catch (e) { print("error: " + e + "\n"); }
try { [].top(); } catch (e) { print("error: " + e + "\n"); }
// find() is not an array method here
try { [1].find(1); } catch (e) { print("error: " + e + "\n"); }
try { [1, "x"].sort(); } catch (e) { print("error: " + e + "\n"); }
