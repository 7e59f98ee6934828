-- A scriptlet's target is deleted while its activity is worked out.
root:registerForChange(T, 'globalactive', function(o, e) vz.deleteElement(e) end)
local e = Event:new('scriptlet')
e.param1 = 'ran = self'
T:processEvent(e)
