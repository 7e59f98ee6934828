-- The first update deletes the lamp that lights the model.
local group = self.parent:getChildWithValue('name', 'Front'):getChildWithValue('name', 'Group')
local lamp = group:getChildWithValue('name', 'Lamp')
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function() if lamp then vz.deleteElement(lamp) lamp = nil end end)
end
