local n = 0
root.onGo = function(self, e) n = n + 1 self.onGo = nil end
root.onGo = function(self, e) n = n + 2 end
root.onGo = false
root.onGo = nil
return n, root:get('onGo')
