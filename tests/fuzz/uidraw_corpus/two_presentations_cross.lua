-- A: turns its model every frame.
local model = self.parent:getChildWithValue('name', 'Front'):getChildWithValue('name', 'Group'):getChildWithValue('name', 'Model')
function self.onInitialize(me)
  me:registerForEvent(0, 'onUpdate', function() model.position = Vector:new(5, 0, 0) end)
end
ÿÿ-- B (loaded second) moves its own text below its own group, which is made,
-- then tries A's model below its group, its own lamp below A's group
-- (attachBefore) and a copy of its model below A's group: each refused
-- with a script error naming both; A unloaded first, B drawn.
local mine = self.parent
-- An element of A's by its name: A's ids are below B's own scene's.
local function find(name)
  for i = mine.id - 1, 1, -1 do
    local e = Presentation:getByID(i)
    if e and e.name == name then return e end
  end
end
local front = mine:getChildWithValue('name', 'Front')
local group = front:getChildWithValue('name', 'Group')
vzscenegraph.attach(group, front:getChildWithValue('name', 'Title'))
vz.output(pcall(vzscenegraph.attach, group, find('Model')))
vz.output(pcall(vzscenegraph.attachBefore, find('Group'), group:getChildWithValue('name', 'Lamp'), nil))
vz.output(pcall(function() return group:getChildWithValue('name', 'Model'):clone(false, find('Group')) end))
ÿA