-- The scene update caches A1's activity after A1's children, with A on its
-- stack and B as the root's next child: the handler moves B below A2, then
-- A below K, one a frame, and each frame lists every active element once.
n = 0
root:registerForChange(A1, 'globalactive', function()
  n = n + 1
  if n == 1 then vzscenegraph.attach(A2, B) elseif n == 2 then vzscenegraph.attach(K, A) end
end)
