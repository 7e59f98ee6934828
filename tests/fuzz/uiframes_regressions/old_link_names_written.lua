-- Numbers, strings and nil under the names the render adaptor's links were
-- once kept under, then the elements written changed and deleted: ordinary
-- attributes, read back as what they hold.
T.nifnode = 1
M.nifnode = 'a string'
root.nifcamera = 4096
A.nifnode = nil
T.textString = 'AB'
assert(T.nifnode == 1 and M.nifnode == 'a string')
vz.deleteElement(T)
vz.deleteElement(M)
