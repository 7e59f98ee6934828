// Class members: attributes, statics, iteration over a class, _inherited and
// _newmember.
class Widget </ category = "ui" /> {
  </ range = 10 /> size = 1;
  static version = 2;
  function draw() { return "draw"; }
}
print(Widget.getattributes(null).category + " " + Widget.getattributes("size").range + " " + Widget.getattributes("draw") + "\n");
print(Widget.setattributes("size", { range = 20 }).range + " " + Widget.getattributes("size").range + "\n");
local n = 0;
foreach (k, v in Widget) n++;
print(n + " " + Widget.version + " " + Widget.size + " " + Widget.rawin("draw") + " " + ("size" in Widget) + "\n");
local w = Widget();
print(w.size + " " + w.version + " " + w.draw() + " " + w.rawin("size") + "\n");
try { w.draw = 1; } catch (e) { print("error: " + e + "\n"); }
class Parent { function _inherited(attrs) { ::print("inherited, attrs " + attrs.tag + "\n"); } }
class Child extends Parent </ tag = "t" /> {}
class Meta {
  function _newmember(k, v, a, st) { ::print("member " + k + " static=" + st + "\n"); }
  x = 1;
  static y = 2;
}
print(("x" in Meta) + "\n");
// classes and instances have no rawget/rawset here
try { Widget.rawget("size"); } catch (e) { print("error: " + e + "\n"); }
try { w.rawset("size", 1); } catch (e) { print("error: " + e + "\n"); }
try { Widget.getbase(); } catch (e) { print("error: " + e + "\n"); }
