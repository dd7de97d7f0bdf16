/* Exports of one second of stereo into a file of each coded format, run by
   sweep.sh under a limit on the address space: every call is answered and
   the script ends. */
signal on syntax name Lost
if RxFuncAdd('WavLoadFuncs', 'Ondul', 'WavLoadFuncs') <> 0 then call Finish 'no library'
call Try 'WavLoadFuncs()'
formats = 'mp3 ogg flac'
n = 44100
l = Try('WavAllocTrac(n)', n)
if l = '' then call Finish
r = Try('WavAllocTrac(n)', n)
if r = '' then call Finish
call Try 'WavSinOsc(l, n, 440, 0.5)', n, l, r
call Try 'WavSinOsc(r, n, 660, 0.5)', n, l, r
do i = 1 to words(formats)
  call Try 'WavExport("out.'word(formats, i)'", l, r, n)', n, l, r
end
call Finish

/* try(expr, n, l, r): says what expr answered, or the error it raised. */
Try: procedure
  parse arg expr, n, l, r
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
