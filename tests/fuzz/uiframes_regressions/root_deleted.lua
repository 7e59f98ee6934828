-- The root itself goes in a frame; later frames walk nothing.
root:registerForEvent(0, 'onUpdate', function() if root then vz.deleteElement(root) root = nil end end)
