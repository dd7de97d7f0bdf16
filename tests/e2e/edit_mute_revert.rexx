/* WavMute and WavRevert: exactly the run is touched; the refusals. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
p = WavAllocTrac(8)

do n = 1 to 5
  call fill p, 1, 2, 3, 4, 5, 6
  call try 'WavRevert(p,' n')'
end
call try 'WavRevert(p, 5)'
call try 'WavRevert(p + 1, "2xyz")'
call fill p, 1, 2, 3, 4, 5, 6
call try 'WavMute(p, 3)'
call try 'WavMute(p + 4, 16388)'

do k = 1 to 2
  f = word('WavMute WavRevert', k)
  call fill p, 1, 2, 3, 4, 5, 6
  call try f'(p, 0)'
  call try f'(p, "abc")'
  call try f'(p, -3)'
  call try f'("abc", 0)'
  call try f'(12, 1)'
  call try f'(p, 16393)'
  call try f'(p)'
  call try f'(p, 1, 1)'
end
exit

/* Shows the answer (or refusal) and the first six samples. */
try: procedure expose p
  parse arg expr
  signal on syntax name refused
  interpret 'r =' expr
  say expr '->' r ':' dump(p, 6)
  return
refused:
  say expr '-> refused' rc ':' dump(p, 6)
  return

fill: procedure
  parse arg p
  do i = 2 to arg()
    call WavPoke p + i - 2, (arg(i) + 0.5) / 32767
  end
  return

dump: procedure
  parse arg p, n
  out = WavPeek(p)
  do i = 1 to n - 1
    out = out WavPeek(p + i)
  end
  return out
