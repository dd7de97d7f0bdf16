/* A read that fails inside a file (EIO, injected by strace into the reads
   of that one file) answers 103 with its error block, never 0; so does a
   failed read of the header. Each case runs a child interpreter under
   strace, so that only the child's reads are broken. */
parse arg role function file mode
if role = 'CHILD' then signal child

call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
parse source . . me
/* 200000 bytes of data: more than the stream's first buffer and than one
   block, so that the data takes reads of its own after the header's. */
l = WavAllocTrac(100000)
r = WavAllocTrac(100000)
call WavTestOsc l, 100000, 0.5
call WavTestOsc r, 100000, 0.25
dir = directory()
say 'write' WavWriteMono(dir'/mono.wav', l, 100000) WavWriteStereo(dir'/stereo.wav', l, r, 50000)

/* The first read of a file takes its header, the later ones its data. */
call run 'WavReadMono', 'mono.wav', 0
call run 'WavReadMono', 'mono.wav', 2
call run 'WavReadMono', 'mono.wav', 1
call run 'WavReadStereo', 'stereo.wav', 2
call run 'WavReadMono', 'stereo.wav', 2, 'MIX'
call run 'WavQueryFile', 'mono.wav', 1
exit

/* run(function, file, n [, mode]): the child's output when the n-th read of
   the file fails (none for 0). */
run: procedure expose me dir
  parse arg function, file, n, mode
  inject = ''
  if n > 0 then inject = '-e inject=read:error=EIO:when='n
  say '--' space(function mode) file 'with read' n 'failing'
  address system 'strace -o /dev/null -P' dir'/'file '-e trace=read' inject,
    'regina' me 'CHILD' function dir'/'file mode with output stem out.
  do i = 1 to out.0
    say out.i
  end
  return

child:
  /* Each function on its own, so that the child prints no banner. */
  do f = 1 to words('WavAllocTrac' function)
    name = word('WavAllocTrac' function, f)
    call RxFuncAdd name, 'Ondul', name
  end
  l = WavAllocTrac(100000)
  r = WavAllocTrac(100000)
  select
    when function = 'WavQueryFile' then say 'answer' WavQueryFile(file)
    when function = 'WavReadStereo' then say 'answer' WavReadStereo(file, l, r, mode)
    otherwise say 'answer' WavReadMono(file, l, mode)
  end
  exit
