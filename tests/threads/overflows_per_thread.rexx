/* Each interpreter thread has a count of its own: a mix that wraps on one
   thread leaves the other's WavOverflows as the other's last call left it,
   and the other's clean copy leaves the first's as it was. */
parse arg role
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
n = 44100
if role = 'dropper' then signal other

call WavLoadFuncs
p = WavAllocTrac(n); q = WavAllocTrac(n)
call WavSinOsc p, n, 100, 0.6
call WavCopyTrac p, q, n
call WavCopyTrac p, q, n, , , , 'MIX'
say 'worker: a mix that wraps:' WavOverflows()
call HostPost 'mixed'
call HostWait 'copied'
say 'worker: after the clean copy on the other thread:' WavOverflows()
call HostPost 'done'
exit 0

other:
call HostWait 'mixed'
call WavLoadFuncs
say 'other: at its start, after the mix on the first thread:' WavOverflows()
p = WavAllocTrac(n); q = WavAllocTrac(n)
call WavSinOsc p, n, 100, 0.6
call WavCopyTrac p, q, n, , , , 'MIX'
call WavCopyTrac p, q, n
say 'other: a clean copy after a mix that wraps:' WavOverflows()
call HostPost 'copied'
call HostWait 'done'
exit 0
