-- The buffer clones the group with its lights and model into the back
-- layer and has the scene listed again while the traversal runs.
local root = self.parent
local group = root:getChildWithValue('name', 'Front'):getChildWithValue('name', 'Group')
local back = root:getChildWithValue('name', 'Back')
for i = 1, 20 do local c = group:clone(false, back) c.position = Vector:new(i, 0, 0) end
root:processEvent(Event:new('onUpdate'))
