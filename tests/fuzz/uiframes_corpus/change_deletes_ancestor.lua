-- The scene walk caches the activity of A1 with A on its stack.
root:registerForChange(A1, 'globalactive', function() if A then vz.deleteElement(A) A = nil end end)
