-- Writes a string under the old link names of a text, a layer and a
-- camera, then changes and deletes what it wrote to.
local front = self.parent:getChildWithValue('name', 'Front')
local title = front:getChildWithValue('name', 'Title')
local camera = front:getChildWithValue('name', 'FrontCamera')
title.nifnode = 'a string'
camera.nifcamera = 'a string'
front.nifnode = 'a string'
title.textString = 'BA'
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function()
    if title then vz.deleteElement(title) title = nil elseif camera then vz.deleteElement(camera) camera = nil end
  end)
end
