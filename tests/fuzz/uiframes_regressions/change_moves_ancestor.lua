-- A change handler moves A, the ancestor the walk is in, below K, the
-- root's last child: switching the root off, moving it and changing its
-- opacity walk on to B, L and K, and A's subtree is not walked again.
moved = 0
local function move() if moved < 3 then moved = moved + 1 vzscenegraph.attach(K, A) end end
root:registerForChange(A1, 'globalactive', move)
root:registerForChange(A1, 'globaltransformdirty', move)
root:registerForChange(A1, 'globalopacity', move)
local _ = A1.globalactive, A1.opacity
root.active = false
root.position = Vector:new(5, 0, 0)
root.opacity = 10
