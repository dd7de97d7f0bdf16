/* A telephone voice with the graphic equaliser: of the 11 octave bands only
   320 Hz to 5120 Hz pass, the octaves on either side at a third of their
   level, the rest not at all. Equalises a mono 16-bit file (or, without one,
   two seconds of white noise), puts the result back in time with the input,
   and writes it (default telephone.wav).
   usage: regina telephone_eq.rexx [in.wav [out.wav]] */
parse arg in out .
if out = '' then out = 'telephone.wav'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

if in = '' then do
  n = 2 * 44100
  p = WavAllocTrac(n)
  call WavWhiteNoiseOsc p, n, 0.5
end
else do
  parse value WavQueryFile(in) with channels rate bits n
  if channels <> 1 | bits <> 16 then do
    say in 'is not a mono 16-bit file'
    exit 1
  end
  p = WavAllocTrac(n)
  call WavReadMono in, p
end

/* One gain per octave, lowest first: 10-20 Hz, 20-40 Hz, ... 10240-22050 Hz.
   The count of elements alone sets the layout (11: octaves). */
g.0 = 11
do k = 1 to 11
  g.k = 0
end
g.5 = 0.33
do k = 6 to 9
  g.k = 1
end
g.10 = 0.33
say 'before: peak' WavPeak(p, n)
call WavGraphEQ p, n, 'g'

/* The filter has 32 x 12 + 1 taps and comes out half of them late: move the
   result back by that much and silence what is left at the end. */
delay = 16 * (g.0 + 1)
call WavCopyTrac p + delay, p, n - delay
call WavMute p + n - delay, delay
say 'after:  peak' WavPeak(p, n)', delay' delay 'samples ('format(delay / 44.1, , 1) 'ms)'
call WavWriteMono out, p, n
say 'wrote' n 'samples to' out
call WavDropTrac p
call WavDropFuncs
