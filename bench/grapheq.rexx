/* The whole job of the equaliser benchmark: read a mono WAV file, equalise
   it with BANDS bands (band k has the gain (k mod 3 + 1) / 4, as in
   grapheq_bench) and write the result.
   usage: regina grapheq.rexx IN.wav OUT.wav BANDS */
parse arg in out bands
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs
parse value WavQueryFile(in) with channels rate bits frames
p = WavAllocTrac(frames)
call WavReadMono in, p
g.0 = bands
do k = 1 to bands
  g.k = (k // 3 + 1) / 4
end
call WavGraphEQ p, frames, 'g'
call WavWriteMono out, p, frames
call WavDropTrac p
call WavDropFuncs
