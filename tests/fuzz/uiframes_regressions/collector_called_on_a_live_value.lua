-- A class's collector called by the script on a value it still uses.
local c = Color:new(1, 2, 3, 4) local gc = c.__gc or getmetatable(c).__gc gc(c) c.r = 5 return c:tostring()
