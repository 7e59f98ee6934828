-- An endless finalizer on every element object, set from a coroutine: the
-- instruction budget is off while finalizers run.
coroutine.wrap(function() getmetatable(root).__gc = function() while true do end end end)()
