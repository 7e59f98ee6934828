-- Menu inputs delete the contract, the behaviour and the root's subtrees.
root:registerForEvent(0, 'onUp', function() if C then vz.deleteElement(C) C = nil end end)
root:registerForEvent(0, 'onDown', function() if Brain then vz.deleteElement(Brain) Brain = nil end end)
root:registerForEvent(0, 'onSelect', function()
  for i = root:getNumChildren(), 1, -1 do vz.deleteElement(root:getChildByIndex(i)) end
end)
