class A { x = 0; constructor(v) { x = v; } function get() { return x; } }
class B extends A { function get() { return base.get() * 2; } }
local b = B(21);
print(b.get());
