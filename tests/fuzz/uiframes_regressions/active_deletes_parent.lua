-- Switching elements off and on while handlers delete their parents.
root:registerForChange(K1, 'active', function() if K then vz.deleteElement(K) K = nil end end)
root:registerForEvent(0, 'onUpdate', function() if K1 then K1.active = not K1.active end end)
root:registerForChange(M, 'globalactive', function() if B then vz.deleteElement(B) B = nil end end)
