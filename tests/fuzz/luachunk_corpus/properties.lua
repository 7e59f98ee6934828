local c = root:getChildByIndex(1)
root.note = 'a' root:set('n', 2) root:setAsType('l', '2.5', 'long')
c[1] = root c['7'] = {} c.f = function() return root.note end
root.note = nil
return tostring(Element), tostring(root), root.n, root.l, c.f(), root:get(5), root:get_customproperty(c), root.Ship
