/* A resampling import of 10 minutes of 48 kHz stereo (the file that
   sweep.sh makes, the script's argument), run by sweep.sh under a limit on
   the address space: every call is answered and the script ends. */
signal on syntax name Lost
if RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs') <> 0 then call Finish 'no library'
call Try 'WavLoadFuncs()'
parse arg file
n = 26460000
l = Try('WavAllocTrac(n)', n)
if l = '' then call Finish
r = Try('WavAllocTrac(n)', n)
if r = '' then call Finish
call Try 'WavImport(file, l, r)', n, l, r, file
call Finish

/* try(expr, n, l, r, file): says what expr answered, or the error it raised. */
Try: procedure
  parse arg expr, n, l, r, file
  signal on syntax name Refused
  interpret 'a =' expr
  say expr '->' a
  return a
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
