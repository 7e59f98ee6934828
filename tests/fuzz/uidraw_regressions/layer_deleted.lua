-- The first update deletes the back layer; the frame then draws the
-- layers.
local back = self.parent:getChildWithValue('name', 'Back')
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function() if back then vz.deleteElement(back) back = nil end end)
end
