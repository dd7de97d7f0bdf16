/* Two interpreter threads load the family at the same moment, each for
   itself, and then run the equaliser at the same moment, whose FFT plans
   one of them makes for both. Run under ThreadSanitizer too (scripts/
   test.sh). Each thread says its results in turn. */
parse arg role
if role = 'worker' then other = 'dropper'
else other = 'worker'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call HostPost role 'ready'
call HostWait other 'ready'
call WavLoadFuncs

n = 441000
do k = 1 to 256
  g.k = (k // 5) * 0.25
end
g.0 = 256
p = WavAllocTrac(n)
call WavSinOsc p, n, 1000, 0.5
call HostPost role 'filtering'
call HostWait other 'filtering'
r = WavGraphEQ(p, n, 'g.')
peak = WavPeak(p, n)
call WavDropTrac p

if role = 'dropper' then call HostWait 'worker said'
say role': WavGraphEQ answered' r', peak' peak
call HostPost role 'said'
exit 0
