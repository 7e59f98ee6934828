-- Velocities move the even elements; a move deletes the element moved.
for _, name in ipairs({'A', 'A2', 'B', 'L', 'K'}) do
  local e = _G[name]
  if e then root:registerForChange(e, 'position', function(o, t) vz.deleteElement(t) end) end
end
