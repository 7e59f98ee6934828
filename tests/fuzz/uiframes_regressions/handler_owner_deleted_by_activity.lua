-- A handler bound on A; working out A's activity before delivering to it
-- runs the change handler, which deletes A.
function A.onPing() pinged = true end
root:registerForChange(A, 'globalactive', function(o, e) vz.deleteElement(e) end)
A:processEvent(Event:new('onPing'))
B:processEvent(Event:new('onPing'))
