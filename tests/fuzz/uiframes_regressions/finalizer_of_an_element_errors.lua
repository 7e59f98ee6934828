-- A finalizer that raises an error, set on the metatable of an element's
-- object; it would run as the objects are collected, from the host.
getmetatable(root).__gc = function() error('x') end
