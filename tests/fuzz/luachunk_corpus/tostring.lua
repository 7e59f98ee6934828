return setmetatable({}, {__tostring = function() error("no") end})
