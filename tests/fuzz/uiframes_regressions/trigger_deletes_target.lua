-- Three watches whose records all match the text; the first deletes it.
local n = vz.createElement('node') local a = vz.createElement('asset')
root:registerForChange(L, 'speed', function(o, e) vz.deleteElement(e) end)
root:registerForChange(n, 'speed', function() end)
root:registerForChange(a, 'speed', function() end)
L.speed = 1
