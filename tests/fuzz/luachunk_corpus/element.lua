local t = root:getChildrenWithValue("type", "text", {})
local c = root:clone(false, nil)
return t.n, c:getNumChildren(), root:getChildByIndex(2):tostring()
