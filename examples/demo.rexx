/* Ondul demo: load the package, make a trac, put a few samples in it,
   measure them, and release everything again. */
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

p = WavAllocTrac(44100)
say 'one second of silence at SamplePointer' p

/* SamplePointers move along a trac by plain addition. */
if RxFuncQuery('WavPoke') = 0 then do
  call WavPoke p, 0.5
  call WavPoke p + 1, -0.25
  say 'samples 0 and 1:' WavPeek(p) WavPeek(p + 1)
end

say 'released' WavDropTrac(p)
call WavDropFuncs
