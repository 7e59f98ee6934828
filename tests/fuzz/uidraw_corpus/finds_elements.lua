-- The behaviour's buffer finds the scene's elements by name and moves,
-- fades and turns them every frame.
local root = self.parent
local front = root:getChildWithValue('name', 'Front')
local group = front:getChildWithValue('name', 'Group')
local model = group:getChildWithValue('name', 'Model')
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function()
    model.position = Vector:new(10, 0, 0)
    group.opacity = 0.5
    front.active = not front.active
  end)
end
