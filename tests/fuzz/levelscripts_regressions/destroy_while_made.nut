@@ 0 Doomed -
function setSelf(p) { ::aGameObjectScript.setSelf.call(this, p); destroyGameObject(p); ::doomed <- p; }
function fuzzTick(frame, other) { try { ::doomed.getName(); } catch (e) {} }
@@ 1 Rider Doomed
function setSelf(p) { ::aGameObjectScript.setSelf.call(this, p); ::rider <- p; createTimer(); }
function fuzzTick(frame, other) { if (frame == 2) destroyGameObject(self); try { ::rider.getName(); ::doomed.getName(); } catch (e) {} }
@@ 2 Late Rider
function setSelf(p) { ::aGameObjectScript.setSelf.call(this, p); destroyGameObject(p); destroyGameObject(p); }
