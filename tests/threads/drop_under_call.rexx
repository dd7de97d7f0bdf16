/* Two interpreter threads of one process share tracs, and the dropper drops
   each while the worker's call on it runs: first a long reverb, then a WAV
   write into a pipe that the dropper reads, a call that keeps only the
   trac's address. The reverb runs on two threads (the test sets
   ONDUL_THREADS), so that however many processors the machine has the
   drop comes while it runs. Each call finishes on the samples it started with, later
   calls on the pointer are refused, and the trac allocated meanwhile is
   another one, untouched. */
parse arg role
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
n = 26460000
if role = 'dropper' then signal dropper

call WavLoadFuncs
p = WavAllocTrac(n)
call WavSinOsc p, n, 440, 0.5
do i = 1 to 256
  delay.i = 100 * i; amplitude.i = 0.001
end
delay.0 = 256; amplitude.0 = 256
call HostPost 'trac', p
call HostPost 'started'
r = WavReverb(p, n, 'delay.', 'amplitude.')
during = HostPosted('dropped')
call HostWait 'dropped'
say 'worker: WavReverb answered' r', the drop came while it ran:' during
call try 'WavPeek(p)', 'p', p

w = WavAllocTrac(n)
call WavSinOsc w, n, 1000, 0.5
tail = ''
do k = n - 4 to n - 1
  tail = tail || reverse(d2c(WavPeek(w + k), 2))
end
address system 'mkfifo pipe.wav'
call HostPost 'tail', tail
call HostPost 'writing', w
r = WavWriteMono('pipe.wav', w, n)
call HostWait 'read'
say 'worker: WavWriteMono answered' r
call try 'WavPeek(p)', 'p', w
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

w = HostWait('writing')
tail = HostWait('tail')
call stream 'pipe.wav', 'c', 'open read'
/* The writer fills its buffer before the first byte comes out: it has
   checked the trac and is in the middle of the file now. */
start = charin('pipe.wav', , 2044)
say 'dropper: read' length(start) 'bytes, WavDropTrac answered' (WavDropTrac(w) = w)
rest = charin('pipe.wav', , 2 * n - 2000)
say 'dropper: then' length(rest) 'bytes, ending in the samples of the trac:' (right(rest, 8) == tail),
  '(not silence:' (tail <> copies('00'x, 8))')'
call HostPost 'read'
call HostWait 'finished'
say 'dropper: the trac allocated meanwhile is still silent:' WavPeak(q, n)
exit 0
