-- Switching the group off: the handler of its new activity deletes it
-- while the scene-graph object's culling is worked out.
local root = self.parent
local group = root:getChildWithValue('name', 'Front'):getChildWithValue('name', 'Group')
function self.onInitialize(me)
  root:registerForChange(group, 'globalactive', function(o, e) vz.deleteElement(e) end)
  group.active = false
end
