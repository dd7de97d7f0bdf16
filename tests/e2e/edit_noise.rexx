/* WavWhiteNoiseOsc and WavPinkNoiseOsc: the draws of the shared generator
   right after loading, their sequence across calls, and the refusals.
   Each case runs in an interpreter of its own, so that it starts from the
   generator's load state. */
parse arg case
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
if case = '' then do
  call fresh 'white 1'
  call fresh 'white 0.5'
  call fresh 'pink 1'
  call fresh 'refusals'
  exit
end
call WavLoadFuncs
p = WavAllocTrac(100)
select
  when case = 'white 1' then do
    call draws 'WavWhiteNoiseOsc(p, 3, 1)', 3
    call draws 'WavWhiteNoiseOsc(p, 3, 1)', 3
    call draws 'WavWhiteNoiseOsc(p, 2, 0)', 2
    call draws 'WavWhiteNoiseOsc(p, 1, 1)', 1
  end
  when case = 'white 0.5' then call draws 'WavWhiteNoiseOsc(p, 6, 0.5)', 6
  when case = 'pink 1' then do
    /* The mean builds up past full scale: the 20th sample wraps. Each
       call starts its filter from zero. */
    call draws 'WavPinkNoiseOsc(p, 20, 1)', 20
    call draws 'WavPinkNoiseOsc(p, 1, 1)', 1
  end
  otherwise do
    /* The checks in order; a refused call takes no draw. */
    call try 'WavWhiteNoiseOsc(p, 1)'
    call try 'WavPinkNoiseOsc(p, 1, 1, 1)'
    do k = 1 to 2
      f = word('WavWhiteNoiseOsc WavPinkNoiseOsc', k)
      call try f'("abc", 0, 2)'
      call try f'(p, "abc", 2)'
      call try f'(p, 0, 2)'
      call try f'(p, -1, 1)'
      call try f'(p, 1, 1.01)'
      call try f'(p, 1, -0.01)'
      call try f'(12, 1, 1)'
      call try f'(p, 16485, 1)'
    end
    call draws 'WavWhiteNoiseOsc(p, 1, 1)', 1
  end
end
exit

/* Runs this script again in a new interpreter for one case. */
fresh: procedure
  parse source . . me
  say '== right after loading:' arg(1)
  address system 'regina "'me'"' arg(1)
  return

/* Says the call, its answer and the n samples it wrote. */
draws: procedure expose p
  parse arg expr, n
  interpret 'r =' expr
  say expr '->' r ':' show(p, n)
  return

/* The shared TRY, with this script's trac p. */
try: procedure expose p
  return 'TRY'(arg(1), 'p', p)
