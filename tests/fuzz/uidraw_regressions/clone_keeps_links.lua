-- A deep copy of the lit group, its model and lights, made after the
-- scene was built; the source then goes.
local front = self.parent:getChildWithValue('name', 'Front')
local group = front:getChildWithValue('name', 'Group')
group:clone(false, self.parent:getChildWithValue('name', 'Back'))
vz.deleteElement(group)
