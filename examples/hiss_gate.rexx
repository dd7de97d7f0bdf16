/* A spectral gate takes the hiss off a recording: a noisy 880 Hz tone is
   written to a WAV file and read back (as a recording would be), every
   frequency bin of it that lies below the threshold is silenced frame by
   frame with WavVocoder, and the result is written to a new WAV file.
   usage: regina hiss_gate.rexx [noisy file [clean file]] */
parse arg noisy clean
if noisy = '' then noisy = 'noisy.wav'
if clean = '' then clean = 'clean.wav'
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'
call WavLoadFuncs

/* Two seconds: the tone in the first, hiss throughout. The noise generator
   draws from 0 up, so its mean is taken off before it is added. */
n = 2 * 44100
p = WavAllocTrac(n)
hiss = WavAllocTrac(n)
call WavMute p, n
call WavSinOsc p, 44100, 880, 0.5
call WavWhiteNoiseOsc hiss, n, 0.1
call WavAvg hiss, n, 0
call WavCopyTrac hiss, p, n, 1, 1, 'COST', 'MIX'
call WavDropTrac hiss
call WavWriteMono noisy, p, n
call WavDropTrac p

/* The recording, read back. WavVocoder adds about 3.94 times its input
   into the destination and its frames run up to 3686 samples past the
   length; a trac carries 16384 samples beyond its count, so both fit. */
parse value WavQueryFile(noisy) with channels rate bits n
in = WavAllocTrac(n)
out = WavAllocTrac(n)
call WavReadMono noisy, in
call WavCopyTrac in, in, n, 1 / 3.94, 1 / 3.94, 'LIN'  /* back to unity gain */
call WavMute out, n + 4096

/* The threshold is in millionths of full scale, per bin: the 880 Hz tone
   of amplitude 0.5 puts about 31 (after the 1 / 3.94) in its strongest bin,
   the hiss well under 1 in each. */
threshold = 1
call WavVocoder in, out, n, threshold
say 'tone and hiss, first second: peak' format(WavPeak(in, 44100) * 3.94, , 6) 'before,',
  WavPeak(out + 4410, 44100 - 8820) 'after'
say 'hiss alone, last half second: mean magnitude',
  format(word(WavAvg(in + 66150, 22050), 2) * 3.94, , 6) 'before,',
  word(WavAvg(out + 66150, 22050), 2) 'after'

if WavWriteMono(clean, out, n) = 0 then say 'wrote' n 'samples to' clean
call WavDropTrac in
call WavDropTrac out
call WavDropFuncs
