-- An onUpdate handler deletes the kernel's own per-frame event.
root:registerForEvent(0, 'onUpdate', function(o, ev) vz.deleteElement(ev) end)
