/* WavMute and WavRevert: exactly the run is touched; the refusals. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(8)

do n = 1 to 5
  call fill p, 1, 2, 3, 4, 5, 6
  call run 'WavRevert(p,' n')'
end
call run 'WavRevert(p, 5)'
call run 'WavRevert(p + 1, "2xyz")'
call fill p, 1, 2, 3, 4, 5, 6
call run 'WavMute(p, 3)'
call run 'WavMute(p + 4, 16388)'

do k = 1 to 2
  f = word('WavMute WavRevert', k)
  call fill p, 1, 2, 3, 4, 5, 6
  call run f'(p, 0)'
  call run f'(p, "abc")'
  call run f'(p, -3)'
  call run f'("abc", 0)'
  call run f'(12, 1)'
  call run f'(p, 16393)'
  call run f'(p)'
  call run f'(p, 1, 1)'
end
exit

/* Shows the answer (or refusal) and the first six samples, on one line. */
run: procedure expose p
  parse arg expr
  signal on syntax name refused
  interpret 'r =' expr
  say expr '->' r ':' show(p, 6)
  return
refused:
  say expr '-> refused' rc ':' show(p, 6)
  return
