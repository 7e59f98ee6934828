local v = Vector:new(1, 2, 3)
local m = Matrix:new():rotate(0.5, 1, 0):translate(1, 2, 3)
m:invert()
v:transform(m, false):normalize():cross(Vector:new(0, 1, 0))
local r = Rotation:new():lookAt(v)
local c = Color:new(300, -1, 0 / 0)
c.a = 1e300
m._14 = 5
return v:tostring(), r:copy():tostring(), c:tostring(), m:tostring(), v == v:copy(), pcall(Vector.set, nil, 1, 2, 3)
