-- Switching the root off drops the cached activity below it; the handler
-- of A1's deletes A, which cuts the way up from A1.
local _ = A1.globalactive
_ = B.globalactive
root:registerForChange(A1, 'globalactive', function() if A then vz.deleteElement(A) A = nil end end)
root.active = false
