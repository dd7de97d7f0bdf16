/* An error block reaches standard output before the call returns: with
   standard output and standard error in one log, each block comes before
   the interpreter's own report of the refusal it explains. */
child = 'refuse.rexx'
call lineout child, "call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'"
call lineout child, "call WavLoadFuncs"
call lineout child, "say 'answer:' WavQueryFile('missing.wav')"
call lineout child, "call WavMute 0, 10"
call lineout child
address system 'regina ./'child '> log 2>&1 || true'
do while lines('log') > 0
  line = linein('log')
  /* The interpreter names the script by its full path: the file alone. */
  parse var line before '"' path '"' after
  if path \= '' then line = before || '"'filespec('name', path)'"' || after
  say line
end
