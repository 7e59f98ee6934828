--@behaviour
-- The traversal works out the behaviour's activity after its buffer ran:
-- the change handler deletes the behaviour before it is initialised.
function self.onInitialize() done = true end
root:registerForChange(Brain, 'globalactive', function(o, e) vz.deleteElement(e) end)
