-- The per-frame event deletes elements the scene walk listed as active.
root:registerForEvent(0, 'onUpdate', function()
  if B then vz.deleteElement(B) B = nil elseif A2 then vz.deleteElement(A2) A2 = nil end
end)
