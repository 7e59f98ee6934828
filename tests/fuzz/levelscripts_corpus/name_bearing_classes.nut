@@ 60 Fence - constraint
@@ 61 Kept - timer constraintObject=Fence
function fuzzTick(frame, other) { if (frame == 2) destroyGameObject(getGameObject("Fence")); local p = self.getPosition(); p.x = p.x + 9; self.setPosition(p); }
@@ 62 Route - path
function fuzzTick(frame, other) { if (frame == 3) destroyGameObject(self); }
@@ 63 Lift - platform propInstance=0 linkedAnimName=open
function fuzzTick(frame, other) { if (frame == 4) destroyGameObject(self); }
@@ 64 G - group instances=0,1
function fuzzTick(frame, other) { local p = self.getPosition(); p.y = p.y + 1; self.setPosition(p); }
@@ 65 Lift2 - platform propInstance=2
@@ 66 Zone - trigger
function fuzzTick(frame, other) { if (frame == 5) destroyGameObject(getGameObject("Lift2")); }
@@ 67 Rider Lift2 timer linkedToProp=Lift2 patrolPath=Route
