local f = coroutine.wrap(function() coroutine.yield(root:getChildByIndex(1)) return root:clone() end)
return f(), f()
