-- The first update deletes the back layer's camera.
local back = self.parent:getChildWithValue('name', 'Back')
local camera = back:getChildWithValue('name', 'BackCamera')
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function() if camera then vz.deleteElement(camera) camera = nil end end)
end
