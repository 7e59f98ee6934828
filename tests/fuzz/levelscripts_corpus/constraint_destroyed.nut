@@ 80 Fence - constraint
function fuzzTick(frame, other) { if (frame == 1) destroyGameObject(self); }
@@ 81 Kept - timer constraintObject=Fence
function fuzzTick(frame, other) { local p = self.getPosition(); p.x = p.x + 9; self.setPosition(p); }
