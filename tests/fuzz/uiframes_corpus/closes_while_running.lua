-- The chunk has the host close its menu while it runs, and then goes on
-- working on the menu's elements.
closeMenu()
A.name = 'still here'
vz.deleteElement(B)
return root:getNumChildren()
