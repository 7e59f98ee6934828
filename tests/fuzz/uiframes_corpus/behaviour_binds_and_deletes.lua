--@behaviour
-- A behaviour's buffer: its handlers are bound on the behaviour, which they
-- and the frames' change handlers delete, along with what it names.
function self.onInitialize(me) root:registerForChange(me, 'globalactive', function(o, e) vz.deleteElement(e) end) end
function self.onUpdate(me) n = (n or 0) + 1 if n == 3 then vz.deleteElement(me) end end
function self.onSelect(me, ev) vz.deleteElement(ev) vz.deleteElement(A) end
A.active = false
root:processEvent(Event:new('onUpdate'))
