@@ 82 Lift - platform propInstance=0
function fuzzTick(frame, other) { if (frame == 1) destroyGameObject(self); }
@@ 83 G - group instances=0,1
function fuzzTick(frame, other) { local p = self.getPosition(); p.y = p.y + 1; self.setPosition(p); }
