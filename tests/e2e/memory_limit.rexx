/* With the library's memory run out, every call that cannot have what it
   needs answers with its ErrorCode and the script goes on. The runner sets
   the limit (memory_limit.limit): on the address space of the whole process
   in a plain build, on the library's own count of its memory under the
   sanitizers (which need address space of their own) and under emulation
   (which keeps no limit on the address space). */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
/* Stereo data of 1.2 MB: reading or writing it takes a whole 1 MiB block. */
frames = 300000
l = WavAllocTrac(frames)
r = WavAllocTrac(frames)
call WavSinOsc l, frames, 440, 0.5
call WavSinOsc r, frames, 660, 0.5
say 'write' WavWriteStereo('big.wav', l, r, frames)
do i = 1 to 200
  delay.i = 10 * i
  amplitude.i = 0.001
end
delay.0 = 200
amplitude.0 = 200
/* 256 bands: the fast convolution needs about 1.6 MB, the direct form 132 kB. */
do k = 1 to 256
  g.k = (k // 5) * 0.25
end
g.0 = 256

say '-- a trac larger than the limit'
call Take 100000000

say '-- the rest of the memory taken by tracs, one refusal for each size'
taken = 0
do size = 16777216 by 0 while size >= 65536
  p = Take(size)
  if p == '' then size = size % 2
  else do
    taken = taken + 1
    kept.taken = p
  end
end
/* A little room for the interpreter itself, less than a block. */
call WavDropTrac kept.taken
taken = taken - 1

say '-- no room for a block: reading and writing go through a small one of their own'
call Try 'WavReadStereo("big.wav", l, r)', 'l', l, 'r', r
call Try 'WavWriteStereo("out.wav", l, r, frames)', 'l', l, 'r', r, 'frames', frames
say 'written' WavQueryFile('out.wav')
say '-- a stem asks for no memory of the library: the reverb runs'
say 'reverb' WavReverb(l, 10000, 'delay.', 'amplitude.')
say 'query' WavQueryFile('big.wav')
say '-- no room for the fast convolution: the equaliser filters in direct form'
call WavCopyTrac l, r, 20000
say 'equaliser' WavGraphEQ(l, 20000, 'g.')

say '-- the memory given back'
do k = 1 to taken
  call WavDropTrac kept.k
end
say 'equaliser' WavGraphEQ(r, 20000, 'g.')
say 'peak' WavPeak(l, 20000)
call WavCopyTrac l, r, 20000, 1, 1, 'COST', 'INV_MIX'
say 'the same samples either way:' (WavPeak(r, 20000) = 0)
say 'read' WavReadStereo('big.wav', l, r)
say 'write' WavWriteStereo('out.wav', l, r, frames)
say 'query' WavQueryFile('out.wav')
say 'still running'
exit

/* A trac of n samples: its SamplePointer, or '' when it was refused. */
Take: procedure
  signal on syntax name Refused
  return WavAllocTrac(arg(1))
Refused:
  return ''
