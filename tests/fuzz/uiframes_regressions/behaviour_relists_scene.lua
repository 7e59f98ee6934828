--@behaviour
-- A behaviour's buffer, run in the traversal, adds more elements than the
-- active list has room for and has the scene listed again.
for i = 1, 1100 do A1:clone(true, root) end
root:processEvent(Event:new('onUpdate'))
