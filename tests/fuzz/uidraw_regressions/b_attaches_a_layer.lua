-- A: its scene only, drawn until the end.
ÿÿ-- B (loaded second) finds A's layer ("Front") among the elements below
-- its own and attaches it below its own group, then B is unloaded and A
-- drawn: the move is refused with a script error naming both, and A draws
-- with its own camera and layer to the end.
local mine = self.parent
-- An element of A's by its name: A's ids are below B's own scene's.
local function find(name)
  for i = mine.id - 1, 1, -1 do
    local e = Presentation:getByID(i)
    if e and e.name == name then return e end
  end
end
local group = mine:getChildWithValue('name', 'Front'):getChildWithValue('name', 'Group')
local other = find('Front')
vz.output(pcall(vzscenegraph.attach, group, other))
ÿB