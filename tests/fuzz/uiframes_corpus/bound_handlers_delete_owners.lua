-- Handlers bound on elements whose deliveries delete their owners, the
-- event or the elements beside them; inputs fire them between frames.
function A.onPing(me) vz.deleteElement(me) end
function B.onUp(me, ev) vz.deleteElement(ev) M:processEvent(Event:new('onPing')) end
function M.onPing(me) if K then vz.deleteElement(K) K = nil end end
function T.onDown(me) vz.deleteElement(A1) end
root:registerForChange(B, 'globalactive', function(o, e) vz.deleteElement(e) end)
root:registerForChange(M, 'opacity', function(o, e) vz.deleteElement(B) end)
A:processEvent(Event:new('onPing'))
B.active = false
M.opacity = 0.5
