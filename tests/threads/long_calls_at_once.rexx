/* Two interpreter threads make long calls that run on threads of their own
   at the same moment: each a reverb whose sums wrap, its equaliser and the
   reverb again on a trac of its own. Then each makes the same calls on a
   copy of its trac, one thread after the other. The tracs of the calls
   made at once hold the samples of the calls made in turn. */
parse arg role
if role = 'worker' then other = 'dropper'
else other = 'worker'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
/* One banner after the other. */
if role = 'dropper' then call HostWait 'worker loaded'
call WavLoadFuncs
call HostPost role 'loaded'

n = 2646000
p = WavAllocTrac(n)
q = WavAllocTrac(n)
if role = 'worker' then call WavSinOsc p, n, 440, 0.9
else call WavTestOsc p, n, 0.9
call WavCopyTrac p, q, n
do i = 1 to 256
  delay.i = 37 * i + 11 * (i // 7)
  amplitude.i = (1 - 2 * (i // 2)) * 0.985 ** i
end
delay.0 = 256
amplitude.0 = 256
do k = 1 to 256
  gain.k = (k // 5) * 0.25
end
gain.0 = 256

call HostPost role 'ready'
call HostWait other 'ready'
call Effects p
call HostPost role 'at once'
call HostWait other 'at once'

if role = 'dropper' then call HostWait 'worker in turn'
call Effects q
call HostPost role 'in turn'

peak = WavPeak(q, n)
call WavCopyTrac q, p, n, 1, 1, 'COST', 'INV_MIX'
same = WavPeak(p, n) = 0
if role = 'dropper' then call HostWait 'worker said'
say role': reverb, equaliser and reverb at once and in turn, peak' peak', the same samples:' same
call HostPost role 'said'
exit 0

Effects: procedure expose n delay. amplitude. gain.
  parse arg t
  call WavReverb t, n, 'delay.', 'amplitude.'
  call WavGraphEQ t, n, 'gain.'
  call WavReverb t, n, 'delay.', 'amplitude.'
  return
