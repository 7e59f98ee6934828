local g = root:getChildByIndex(4)
local q = g.position
if q then q.x = 5; g.position = Vector:new(1, 2, 3) end
local mn, mx = Vector:new(), Vector:new(1, 1, 1)
root:calcBBox(mn, mx)
return g.rotation, g.pivot, root.localTransform:tostring(), mn.x, mx.x
