-- Handlers of the frame close the menu: the per-frame event after a few
-- frames, a change of the scene walk, a menu input.
n = 0
root:registerForEvent(0, 'onUpdate', function() n = n + 1 if n == 3 then closeMenu() end end)
root:registerForChange(A1, 'globalactive', function() if n == 2 then closeMenu() vz.deleteElement(A) end end)
root:registerForEvent(0, 'onDown', function() closeMenu() closeMenu() end)
