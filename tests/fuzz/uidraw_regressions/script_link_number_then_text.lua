-- Writes a number under the old link name, then changes the text: the
-- text's shape is laid out again, not an object at the number.
local front = self.parent:getChildWithValue('name', 'Front')
local title = front:getChildWithValue('name', 'Title')
title.nifnode = 1
title.textString = 'ABAB'
