-- A2's activity is cached on the way up to A, which the handler deletes.
root:registerForChange(A2, 'globalactive', function() if A then vz.deleteElement(A) A = nil end end)
