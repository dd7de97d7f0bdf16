/* A multi-tap reverb: 24 reflections of a short 600 Hz burst, their delays
   and amplitudes given to WavReverb in two stems, and the result written to
   a WAV file (default reverb.wav).
   usage: regina reverb_taps.rexx [file] */
parse arg file
if file = '' then file = 'reverb.wav'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

n = 2 * 44100
p = WavAllocTrac(n)
call WavMute p, n
call WavSinOsc p, 4410, 600, 0.5  /* 0.1 s, then silence */

/* Element 0 of each stem holds the count, elements 1 to 24 the taps: delays
   in samples (here 23 ms apart, a little irregular, so that the echoes do
   not ring at one pitch) and amplitudes falling by 1.5 dB per reflection.
   Every tap reads the dry signal, so nothing feeds back: the copies add up
   once, and the sum must stay within full scale or it wraps around. */
delay.0 = 24
amplitude.0 = 24
do i = 1 to 24
  delay.i = i * 1014 + (i * 37) // 101
  amplitude.i = 0.5 * 0.84 ** i
  if i // 2 = 0 then amplitude.i = -amplitude.i
end
say 'last reflection after' format(delay.24 / 44.1, , 0) 'ms'

call WavReverb p, n, 'delay', 'amplitude'
say 'burst peak' WavPeak(p, 4410)', tail peak' WavPeak(p + 4410, n - 4410)

rc = WavWriteMono(file, p, n)
if rc \= 0 then say 'could not write' file': error' rc
else say 'wrote' n 'samples to' file

call WavDropTrac p
call WavDropFuncs
