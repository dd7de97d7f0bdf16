/* A write into a FIFO whose reader has gone: the reader takes 100 bytes
   and leaves, the writer has megabytes to write. Each writer answers its
   failure status after its block, and the script goes on: SIGPIPE, which
   would end the interpreter (exit 141), is held back for the writing. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
n = 1000000
l = WavAllocTrac(n)
r = WavAllocTrac(n)
call WavWhiteNoiseOsc l, n, 0.5
call WavWhiteNoiseOsc r, n, 0.5
address system 'mkfifo pipe.wav pipe.flac'

call reader 'pipe.wav'
say 'WavWriteMono:' WavWriteMono('pipe.wav', l, n)
call reader 'pipe.wav'
say 'WavWriteStereo:' WavWriteStereo('pipe.wav', l, r, n)
call reader 'pipe.flac'
say 'WavExport FLAC:' WavExport('pipe.flac', l, r, n)
say 'the script goes on'
/* And a reader that stays: the same calls answer 0. */
address system 'cat pipe.wav > got.wav &'
say 'WavWriteStereo, read whole:' WavWriteStereo('pipe.wav', l, r, 1000)
exit

/* A reader of the FIFO that leaves after its first 100 bytes (the writer's
   open waits for it). */
reader:
  address system 'head -c 100' arg(1) '>/dev/null &'
  return
