local c = root:getChildByIndex(1)
local n = 0
local function h(o, e, name, v) n = n + 1 root:unregisterForChange(c, 'speed', h) end
root:registerForChange(c, 'speed', h)
root:registerForEvent(0, 'onPing', h)
c.speed = 1 c.speed = 2
root:unregisterForEvent(0, 'onPing', h)
return n, pcall(root.registerForChange, root, nil, 'x', h)
