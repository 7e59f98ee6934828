--@behaviour
-- A behaviour's buffer changes the scene while the traversal walks it.
for i = 1, 40 do local g = A2:clone(true, B) g.position = Vector:new(i, 0, 0) end
root:processEvent(Event:new('onUpdate'))
vz.deleteElement(A1)
function self.onUpdate(me) if B then vz.deleteElement(B) B = nil end end
