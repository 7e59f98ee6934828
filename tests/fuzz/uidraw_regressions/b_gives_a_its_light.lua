-- A: its scene only, drawn until the end.
ÿÿ-- B (loaded second) attaches its own light below A's group, then A is
-- unloaded and B drawn: the move is refused with a script error naming
-- both, and B draws with its own light to the end.
local mine = self.parent
-- An element of A's by its name: A's ids are below B's own scene's.
local function find(name)
  for i = mine.id - 1, 1, -1 do
    local e = Presentation:getByID(i)
    if e and e.name == name then return e end
  end
end
local target = find('Group')
vz.output(pcall(vzscenegraph.attach, target, mine:getChildWithValue('name', 'Front'):getChildWithValue('name', 'Light')))
ÿA