local e = Event:new("onGo", "menu")
e.name = 12
root:fireEvent(e)
root:getChildByIndex(1):processEvent(e)
local kept = e
e = nil
collectgarbage()
return kept.name, kept.target == root, kept:tostring(), Event:new("x").target
