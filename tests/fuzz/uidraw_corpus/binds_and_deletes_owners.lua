-- Handlers bound on the behaviour and on the elements of the scene, which
-- deliveries delete; the game's menu inputs reach them.
local root = self.parent
local group = root:getChildWithValue('name', 'Front'):getChildWithValue('name', 'Group')
function self.onInitialize(me)
  function me.onSelect(b, ev) vz.deleteElement(ev) vz.deleteElement(group) end
  function me.onDown(b) vz.deleteElement(b) end
  root:registerForChange(group, 'globalactive', function(o, e) vz.deleteElement(e) end)
  group.active = false
end
