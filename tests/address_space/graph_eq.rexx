/* The 256-band equaliser on 10 minutes of audio (or the samples given),
   run by sweep.sh under a limit on the address space: every call is
   answered and the script ends. */
signal on syntax name Lost
if RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs') <> 0 then call Finish 'no library'
call Try 'WavLoadFuncs()'
parse arg n
if n = '' then n = 26460000
do k = 1 to 256
  g.k = (k // 5) * 0.25
end
g.0 = 256
p = Try('WavAllocTrac(n)', n)
if p = '' then call Finish
call Try 'WavSinOsc(p, n, 440, 0.5)', n, p
call time 'R'
call Try 'WavGraphEQ(p, n, "g.")', n, p
/* Some 0.3 seconds with the FFT, a minute in direct form (no room for it). */
if time('E') > 10 then say 'slow: the direct form'
call Finish

/* try(expr, n, p): says what expr answered, or the error it raised. */
Try: procedure expose g.
  parse arg expr, n, p
  signal on syntax name Refused
  interpret 'r =' expr
  say expr '->' r
  return r
Refused:
  say expr '-> refused' rc
  return ''

/* The interpreter itself out of memory, or any other error outside a call. */
Lost:
  call Finish 'error' rc 'in line' sigl
Finish:
  if arg(1) <> '' then say arg(1)
  say 'end of script'
  exit 0
