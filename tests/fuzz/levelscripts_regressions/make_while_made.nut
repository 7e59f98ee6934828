@@ 0 Maker -
function setSelf(p) { ::aGameObjectScript.setSelf.call(this, p); ::made <- createTimer(); createTimer(); }
function fuzzTick(frame, other) { if (frame == 1) { destroyGameObject(::made); destroyGameObject(self); } }
@@ 1 Next Maker
function setSelf(p) { ::aGameObjectScript.setSelf.call(this, p); createTimer(); }
function fuzzTick(frame, other) { try { ::made.getName(); } catch (e) {} }
