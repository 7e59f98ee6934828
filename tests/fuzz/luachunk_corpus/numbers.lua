local tc = root:getChildByIndex(2):getTimeContext()
tc:pause()
return tc:goToTime(1e10), tc:goToTime(-1e10), tc.time, Presentation:getByID(1e20), Presentation:getByID(-1e20),
  root:getChildByIndex(1e20), Color:new(1e20, -1e20, 0 / 0, 3.5).r
