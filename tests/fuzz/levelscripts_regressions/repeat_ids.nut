@@ 9 First -
function fuzzTick(frame, other) { destroyGameObject(other); }
@@ 9 Second -
function fuzzTick(frame, other) { destroyGameObject(self); }
