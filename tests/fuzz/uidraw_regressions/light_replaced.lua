-- The first update makes the lamp a spot light: a light of the new kind
-- replaces it.
local group = self.parent:getChildWithValue('name', 'Front'):getChildWithValue('name', 'Group')
local lamp = group:getChildWithValue('name', 'Lamp')
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function() lamp.source = 2 end)
end
