-- Writes nil under the old link names of a text, a layer and a camera,
-- then deletes them, one a frame: nothing leaks, and the deleted text
-- leaves the drawn tree.
local root = self.parent
local front = root:getChildWithValue('name', 'Front')
local back = root:getChildWithValue('name', 'Back')
local title = front:getChildWithValue('name', 'Title')
local camera = back:getChildWithValue('name', 'BackCamera')
title.nifnode = nil
back.nifnode = nil
camera.nifnode = nil
camera.nifcamera = nil
local steps = {
  function() vz.deleteElement(title) end,
  function() vz.deleteElement(camera) end,
  function() vz.deleteElement(back) end,
}
local n = 0
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function() n = n + 1 if steps[n] then steps[n]() end end)
end
