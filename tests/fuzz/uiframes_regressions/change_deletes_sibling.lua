-- The next sibling the scene walk holds goes.
root:registerForChange(A1, 'globalactive', function() if A2 then vz.deleteElement(A2) A2 = nil end end)
root:registerForChange(T, 'globalactive', function(o, e) vz.deleteElement(e) end)
