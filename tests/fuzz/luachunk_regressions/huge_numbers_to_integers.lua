root:getTimeContext():goToTime(1e10)
return Presentation:getByID(1e20)
