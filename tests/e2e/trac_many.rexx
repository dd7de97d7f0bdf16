/* Thousands of live tracs: each keeps its own samples apart, and once all
   are dropped the space is handed out from its start again. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
n = 3000
do i = 1 to n
  t.i = WavAllocTrac(i // 7)
end
say 'first' t.1 'last' t.n
bad = 0
do i = 1 to n
  if WavDropTrac(t.i) <> t.i then bad = bad + 1
end
say 'failed drops' bad
say 'again' WavAllocTrac(0)
