/* A WAV writer keeps going on a trac dropped under it: the worker writes a
   10-minute trac into a pipe that the dropper reads; the dropper drops the
   trac once the first bytes have come, then reads the rest, which must be
   the trac's samples to the last. */
parse arg role
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
n = 26460000
if role = 'dropper' then signal dropper

call WavLoadFuncs
p = WavAllocTrac(n)
call WavSinOsc p, n, 1000, 0.5
tail = ''
do k = n - 4 to n - 1
  tail = tail || reverse(d2c(WavPeek(p + k), 2))
end
address system 'mkfifo pipe.wav'
call HostPost 'trac', p
call HostPost 'tail', tail
r = WavWriteMono('pipe.wav', p, n)
call HostWait 'read'
say 'worker: WavWriteMono answered' r
call try 'WavPeek(p)', 'p', p
exit 0

/* Each interpreter thread registers the family for itself. */
dropper:
p = HostWait('trac')
tail = HostWait('tail')
call WavLoadFuncs
call stream 'pipe.wav', 'c', 'open read'
/* The writer fills its buffer before the first byte comes out: it has
   checked the trac and is in the middle of the file now. */
start = charin('pipe.wav', , 2044)
say 'dropper: read' length(start) 'bytes, WavDropTrac answered' (WavDropTrac(p) = p)
rest = charin('pipe.wav', , 2 * n - 2000)
say 'dropper: then' length(rest) 'bytes, ending in the samples of the trac:' (right(rest, 8) == tail),
  '(not silence:' (tail <> copies('00'x, 8))')'
call HostPost 'read'
exit 0
