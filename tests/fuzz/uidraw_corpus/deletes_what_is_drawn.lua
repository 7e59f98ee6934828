-- Handlers delete the layers, cameras and lights the frames draw with, and
-- change a light's kind, one a frame.
local root = self.parent
local front = root:getChildWithValue('name', 'Front')
local back = root:getChildWithValue('name', 'Back')
local group = front:getChildWithValue('name', 'Group')
local steps = {
  function() local l = group:getChildWithValue('name', 'Lamp') l.source = 2 end,
  function() vz.deleteElement(group:getChildWithValue('name', 'Lamp')) end,
  function() vz.deleteElement(front:getChildWithValue('name', 'Light')) end,
  function() vz.deleteElement(back:getChildWithValue('name', 'BackCamera')) end,
  function() vz.deleteElement(back) end,
  function() vz.deleteElement(front) end,
}
local n = 0
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function() n = n + 1 if steps[n] then steps[n]() end end)
end
