-- Ids kept as numbers past their elements, while new elements of the same
-- types are made each frame: the kept ids must find nothing.
kept = {A1.id, T.id, M.id, Brain.id}
vz.deleteElement(A1) vz.deleteElement(T) vz.deleteElement(M) vz.deleteElement(Brain)
A1, T, M, Brain = nil, nil, nil, nil
made = {}
root:registerForEvent(0, 'onUpdate', function()
  for _, kind in ipairs({'group', 'text', 'model', 'behavior'}) do
    local e = vz.createElement(kind)
    if e then vzscenegraph.attach(A, e) made[#made + 1] = e end
  end
  for _, id in ipairs(kept) do
    local e = Presentation:getByID(id)
    if e then e.active = false vz.deleteElement(e) end
  end
  if #made > 8 then vz.deleteElement(table.remove(made, 1)) end
end)
