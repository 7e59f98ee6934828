function gen() { for (local i = 0; i < 3; i++) yield i; }
local g = gen();
while (g.getstatus() != "dead") { local v = resume g; }
local th = newthread(function(a) { local b = suspend(a + 1); return b; });
th.call(1);
th.wakeup(5);
