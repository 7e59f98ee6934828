-- Writes a number under the name the text's link was once kept under,
-- then deletes the text: the link is the adaptor's own, so the text goes
-- as any other, its shape released once.
local front = self.parent:getChildWithValue('name', 'Front')
local title = front:getChildWithValue('name', 'Title')
title.nifnode = 1
vz.deleteElement(title)
