local t = root:getChildByIndex(2)
t.textString = "Hi"
t.renderStyle = 300
t.boxWidth = 1.5
local c = t.textColor
if c then c.a = 0 end
t.textColor = Color:new(1, 2, 3, 4)
return t.textString, t.renderStyle, t.boxWidth, t.position
