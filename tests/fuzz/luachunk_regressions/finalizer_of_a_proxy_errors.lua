-- A finalizer that raises an error, on a proxy with a writable metatable:
-- the collector may run it from the host, outside any protected call.
do local p = newproxy(true) getmetatable(p).__gc = function() error('x') end end
