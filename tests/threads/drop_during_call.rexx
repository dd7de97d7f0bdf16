/* Two interpreter threads of one process share a trac: the worker runs a
   long reverb over it while the dropper drops it. The reverb finishes on
   the block it started with, later calls on the pointer are refused, and
   the trac the dropper allocates next is another one, untouched. */
parse arg role
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
n = 26460000
if role = 'dropper' then signal dropper

call WavLoadFuncs
p = WavAllocTrac(n)
call WavSinOsc p, n, 440, 0.5
do i = 1 to 128
  delay.i = 100 * i; amplitude.i = 0.001
end
delay.0 = 128; amplitude.0 = 128
call HostPost 'trac', p
call HostPost 'started'
r = WavReverb(p, n, 'delay.', 'amplitude.')
during = HostPosted('dropped')
call HostWait 'dropped'
say 'worker: WavReverb answered' r', the drop came while it ran:' during
call try 'WavPeek(p)', 'p', p
call HostPost 'finished'
exit 0

/* Each interpreter thread registers the family for itself. */
dropper:
p = HostWait('trac')
call WavLoadFuncs
call HostWait 'started'
call HostSleep 200
say 'dropper: WavDropTrac answered' (WavDropTrac(p) = p)
call try 'WavPoke(p, 0.5)', 'p', p
q = WavAllocTrac(n)
say 'dropper: the next trac is another one:' (q <> p)
call HostPost 'dropped'
call HostWait 'finished'
say 'dropper: and it is still silent:' WavPeak(q, n)
exit 0
