-- A finalizer left behind has the host close the menu; it runs as the
-- presentation's state closes, in the middle of the menu's deletion.
keep = newproxy(true)
getmetatable(keep).__gc = function() closeMenu() end
